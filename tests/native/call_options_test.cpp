// The option words of the extended calls.
#include "call_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const OptionSpec kSpecs[] = {
    {"silent", OptionSpec::Flag, 0, 0},
    {"timeout", OptionSpec::Number, 1, 3600},
    {"retries", OptionSpec::Number, 0, 10},
    {"sha256", OptionSpec::Sha256, 0, 0},
};
const std::string kHash = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

TEST(CallOptions, ReadsEachWordAgainstTheTable)
{
    struct Case {
        const char* label;
        std::string text;
        OptionProblem::Kind problem;
        std::string word;
    };
    const Case cases[] = {
        {"empty", "", OptionProblem::None, ""},
        {"only blanks", "  \t ", OptionProblem::None, ""},
        {"a flag", "/silent", OptionProblem::None, ""},
        {"any case, blanks around", "  /SiLeNt   /TIMEOUT=30 ", OptionProblem::None, ""},
        {"the lowest and highest numbers", "/timeout=1 /retries=10", OptionProblem::None, ""},
        {"a hash in either case", "/sha256=" + kHash, OptionProblem::None, ""},
        {"unknown", "/silent /quiet", OptionProblem::Unknown, "/quiet"},
        {"no slash", "silent", OptionProblem::Unknown, "silent"},
        {"a slash alone", "/", OptionProblem::Unknown, "/"},
        {"a prefix of a name", "/sil", OptionProblem::Unknown, "/sil"},
        {"twice", "/silent /SILENT", OptionProblem::Twice, "/SILENT"},
        {"a number twice", "/timeout=5 /timeout=5", OptionProblem::Twice, "/timeout=5"},
        {"a flag with a value", "/silent=1", OptionProblem::BadValue, "/silent=1"},
        {"a number without value", "/timeout", OptionProblem::BadValue, "/timeout"},
        {"an empty value", "/timeout=", OptionProblem::BadValue, "/timeout="},
        {"below the range", "/timeout=0", OptionProblem::BadValue, "/timeout=0"},
        {"above the range", "/timeout=3601", OptionProblem::BadValue, "/timeout=3601"},
        {"too many retries", "/retries=11", OptionProblem::BadValue, "/retries=11"},
        {"a sign", "/retries=+1", OptionProblem::BadValue, "/retries=+1"},
        {"not a number", "/timeout=ten", OptionProblem::BadValue, "/timeout=ten"},
        {"a huge number", "/timeout=99999999999999999999", OptionProblem::BadValue, "/timeout=99999999999999999999"},
        {"a short hash", "/sha256=abc", OptionProblem::BadValue, "/sha256=abc"},
        {"a hash with a non-hex digit", "/sha256=" + kHash.substr(0, 63) + "g", OptionProblem::BadValue,
         "/sha256=" + kHash.substr(0, 63) + "g"},
    };
    for (const Case& c : cases) {
        std::vector<OptionValue> values;
        const OptionProblem problem = ParseCallOptions(c.text.c_str(), kSpecs, 4, values);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
        EXPECT_EQ(values.size(), 4u) << c.label;
    }
}

TEST(CallOptions, NoTextMeansNone)
{
    std::vector<OptionValue> values;
    EXPECT_EQ(ParseCallOptions(nullptr, kSpecs, 4, values).kind, OptionProblem::None);
    EXPECT_EQ(values.size(), 4u);
}

TEST(CallOptions, GivesTheValues)
{
    std::vector<OptionValue> values;
    const std::string text = "/TIMEOUT=30 /sha256=" + kHash;
    ASSERT_EQ(ParseCallOptions(text.c_str(), kSpecs, 4, values).kind, OptionProblem::None);
    EXPECT_FALSE(values[0].given);
    EXPECT_TRUE(values[1].given);
    EXPECT_EQ(values[1].number, 30u);
    EXPECT_FALSE(values[2].given);
    EXPECT_TRUE(values[3].given);
    EXPECT_EQ(values[3].text, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
}

} // namespace
