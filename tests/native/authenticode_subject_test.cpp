// The publisher rule: SUBJECT read, and held or not by a signer's subject.
#include "authenticode_subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kCn[] = "2.5.4.3";
const char kO[] = "2.5.4.10";
const char kOu[] = "2.5.4.11";
const char kC[] = "2.5.4.6";

TEST(AuthenticodeSubject, ReadsTheRuleAsViewersWriteNames)
{
    struct Case {
        const char* text;
        std::vector<NameAttribute> rule;
    };
    const Case cases[] = {
        {"O=Acme Corp", {{kO, "Acme Corp"}}},
        {"  o = Acme Corp  ", {{kO, "Acme Corp"}}},
        {"CN=Acme Code Signing, O=Acme Corp, C=DE", {{kCn, "Acme Code Signing"}, {kO, "Acme Corp"}, {kC, "DE"}}},
        {"O=\"Acme, Inc.\"", {{kO, "Acme, Inc."}}},
        {"O=\"Acme \"\"Rockets\"\"\", C=US", {{kO, "Acme \"Rockets\""}, {"2.5.4.6", "US"}}},
        {"O=\" Acme \"", {{kO, " Acme "}}},
        {"OU=Tools,OU=Builds", {{kOu, "Tools"}, {kOu, "Builds"}}},
        {"S=Bayern, ST=Bayern", {{"2.5.4.8", "Bayern"}, {"2.5.4.8", "Bayern"}}},
        {"E=builds@example.com", {{"1.2.840.113549.1.9.1", "builds@example.com"}}},
        {"1.3.6.1.4.1.311.60.2.1.3=DE", {{"1.3.6.1.4.1.311.60.2.1.3", "DE"}}},
        {"CN=a=b", {{kCn, "a=b"}}},
        {"O=\xC3\x9C" "ber GmbH", {{kO, "\xC3\x9C" "ber GmbH"}}},
    };
    for (const Case& c : cases) {
        std::vector<NameAttribute> rule;
        std::string problem;
        EXPECT_TRUE(ParseSubjectRule(c.text, rule, problem)) << c.text << ": " << problem;
        EXPECT_EQ(rule, c.rule) << c.text;
    }
}

TEST(AuthenticodeSubject, RefusesWhatIsNoRule)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "the subject is empty"},
        {"   ", "the subject is empty"},
        {"Acme Corp", "an attribute without '='"},
        {"O=Acme,", "an attribute without '='"},
        {"O=Acme, Corp", "an attribute without '='"},
        {"ORG=Acme", "an attribute type that is neither a known short name nor a dotted identifier"},
        {"=Acme", "an attribute type that is neither a known short name nor a dotted identifier"},
        {"2.5.=Acme", "an attribute type that is neither a known short name nor a dotted identifier"},
        {"25=Acme", "an attribute type that is neither a known short name nor a dotted identifier"},
        {"O=", "an attribute with an empty value"},
        {"O=  , C=DE", "an attribute with an empty value"},
        {"O=\"\"", "an attribute with an empty value"},
        {"O=\"Acme", "a quoted value is not ended by a quote"},
        {"O=\"Acme\" Corp", "text after a quoted value"},
        {"O=Acme \"Corp\"", "a quote inside a value that is not in quotes"},
    };
    for (const Case& c : cases) {
        std::vector<NameAttribute> rule;
        std::string problem;
        EXPECT_FALSE(ParseSubjectRule(c.text, rule, problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(AuthenticodeSubject, HoldsWhenEveryAttributeOfTheRuleIsTheSigners)
{
    const std::vector<NameAttribute> signer = {
        {kC, "DE"}, {kO, "Acme Corp"}, {kOu, "Tools"}, {kOu, "Builds"}, {kCn, "Acme Code Signing"}};
    struct Case {
        const char* rule;
        bool holds;
    };
    const Case cases[] = {
        {"O=Acme Corp", true},
        {"CN=Acme Code Signing, O=Acme Corp", true},
        {"O=Acme Corp, C=DE", true}, // any order
        {"OU=Builds, OU=Tools", true},
        {"OU=Builds, OU=Tools, OU=Tools", true},
        {"2.5.4.10=Acme Corp", true},
        {"O=acme corp", false},      // case counts
        {"O=Acme", false},           // a part of the value is not the value
        {"O=Acme Corp Ltd", false},
        {"CN=Acme Corp", false},     // the value under another type
        {"O=Acme Corp, C=US", false},
        {"O=Acme Corp, L=Berlin", false},
        {"OU=Sales", false},
    };
    for (const Case& c : cases) {
        std::vector<NameAttribute> rule;
        std::string problem;
        ASSERT_TRUE(ParseSubjectRule(c.rule, rule, problem)) << c.rule << ": " << problem;
        EXPECT_EQ(SubjectHolds(signer, rule), c.holds) << c.rule;
    }
    EXPECT_FALSE(SubjectHolds({}, {{kO, "Acme Corp"}})) << "a signer without a subject holds nothing";
}

TEST(AuthenticodeSubject, WritesSubjectsAsRulesAreWritten)
{
    struct Case {
        std::vector<NameAttribute> subject;
        const char* text;
    };
    const Case cases[] = {
        {{{kCn, "Acme Code Signing"}, {kO, "Acme Corp"}, {kC, "DE"}}, "CN=Acme Code Signing, O=Acme Corp, C=DE"},
        {{{kO, "Acme, Inc."}}, "O=\"Acme, Inc.\""},
        {{{kO, "Acme \"Rockets\""}}, "O=\"Acme \"\"Rockets\"\"\""},
        {{{kO, " padded "}}, "O=\" padded \""},
        {{{"2.5.4.8", "Bayern"}}, "S=Bayern"},
        {{{"1.3.6.1.4.1.311.60.2.1.3", "DE"}}, "1.3.6.1.4.1.311.60.2.1.3=DE"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubjectText(c.subject), c.text);
        if (!c.subject.empty()) {
            std::vector<NameAttribute> back;
            std::string problem;
            ASSERT_TRUE(ParseSubjectRule(SubjectText(c.subject), back, problem)) << c.text << ": " << problem;
            EXPECT_EQ(back, c.subject) << c.text;
        }
    }
}

} // namespace
