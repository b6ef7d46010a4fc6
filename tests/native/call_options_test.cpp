// The option words of the extended calls, read through the tables the DLL ships.
#include "call_options.h"
#include "download_options.h"
#include "unpack_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kHash = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

std::string EightMirrors()
{
    std::string text;
    for (char host = 'a'; host <= 'h'; ++host) {
        text += std::string(" /mirror=http://") + host + "/";
    }
    return text;
}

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
        {"line breaks are blanks too", "/silent\r\n/retries=2\n", OptionProblem::None, ""},
        {"a flag", "/silent", OptionProblem::None, ""},
        {"any case, blanks around", "  /SiLeNt   /TIMEOUT=30 ", OptionProblem::None, ""},
        {"the lowest and highest numbers", "/timeout=1 /retries=10", OptionProblem::None, ""},
        {"a hash in either case", "/sha256=" + kHash, OptionProblem::None, ""},
        {"unknown", "/silent /quiet", OptionProblem::Unknown, "/quiet"},
        {"an unpack option", "/folders", OptionProblem::Unknown, "/folders"},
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
        {"more than ten digits", "/timeout=00000000030", OptionProblem::BadValue, "/timeout=00000000030"},
        {"a huge number", "/timeout=99999999999999999999", OptionProblem::BadValue, "/timeout=99999999999999999999"},
        {"a short hash", "/sha256=abc", OptionProblem::BadValue, "/sha256=abc"},
        {"a hash with a non-hex digit", "/sha256=" + kHash.substr(0, 63) + "g", OptionProblem::BadValue,
         "/sha256=" + kHash.substr(0, 63) + "g"},
        {"eight mirrors", EightMirrors(), OptionProblem::None, ""},
        {"a ninth mirror", EightMirrors() + " /mirror=http://i/", OptionProblem::Twice, "/mirror=http://i/"},
        {"a mirror without an address", "/mirror=", OptionProblem::BadValue, "/mirror="},
        {"a mirror too long", "/mirror=" + std::string(2049, 'a'), OptionProblem::BadValue,
         "/mirror=" + std::string(2049, 'a')},
    };
    for (const Case& c : cases) {
        DownloadOptions options;
        const OptionProblem problem = ReadDownloadOptions(c.text.c_str(), options);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
    }
}

// The word a problem names is the whole word as written, quotes and blanks inside them
// included; an unclosed quote takes the rest of the text.
TEST(CallOptions, AQuotedValueIsOneWord)
{
    struct Case {
        const char* text;
        OptionProblem::Kind problem;
        const char* word;
    };
    const Case cases[] = {
        {"/timeout=\"30\" /retries=\"2\"", OptionProblem::None, ""},
        {"/silent=\"a b\"", OptionProblem::BadValue, "/silent=\"a b\""},
        {"/timeout=\"3 0\" /silent", OptionProblem::BadValue, "/timeout=\"3 0\""},
        {"/timeout=\"30 /silent", OptionProblem::BadValue, "/timeout=\"30 /silent"},
        {"/quiet=\"a b\" /silent", OptionProblem::Unknown, "/quiet=\"a b\""},
        {"\"/silent\"", OptionProblem::Unknown, "\"/silent\""},
        {"/retries=1\"\" /silent", OptionProblem::BadValue, "/retries=1\"\""},
    };
    for (const Case& c : cases) {
        DownloadOptions options;
        const OptionProblem problem = ReadDownloadOptions(c.text, options);
        EXPECT_EQ(problem.kind, c.problem) << c.text;
        EXPECT_EQ(problem.word, c.word) << c.text;
    }
}

TEST(CallOptions, NoTextMeansTheDefaults)
{
    DownloadOptions download;
    EXPECT_EQ(ReadDownloadOptions(nullptr, download).kind, OptionProblem::None);
    EXPECT_FALSE(download.silent);
    EXPECT_EQ(download.timeoutSeconds, 0u);
    EXPECT_EQ(download.retries, 0u);
    EXPECT_EQ(download.sha256, "");
    UnpackOptions unpack;
    EXPECT_EQ(ReadUnpackOptions(nullptr, unpack).kind, OptionProblem::None);
    EXPECT_FALSE(unpack.silent);
    EXPECT_FALSE(unpack.createFolders);
}

TEST(CallOptions, GivesTheDownloadValues)
{
    DownloadOptions options;
    const std::string text = "/TIMEOUT=30 /sha256=" + kHash;
    ASSERT_EQ(ReadDownloadOptions(text.c_str(), options).kind, OptionProblem::None);
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(options.timeoutSeconds, 30u);
    EXPECT_EQ(options.retries, 0u);
    EXPECT_EQ(options.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    EXPECT_TRUE(options.mirrors.empty());

    DownloadOptions mirrored;
    ASSERT_EQ(ReadDownloadOptions("/mirror=http://A/File /MIRROR=https://b/", mirrored).kind, OptionProblem::None);
    EXPECT_EQ(mirrored.mirrors, (std::vector<std::string>{"http://A/File", "https://b/"}));

    DownloadOptions all;
    ASSERT_EQ(ReadDownloadOptions("/silent /retries=10 /timeout=3600", all).kind, OptionProblem::None);
    EXPECT_TRUE(all.silent);
    EXPECT_EQ(all.timeoutSeconds, 3600u);
    EXPECT_EQ(all.retries, 10u);
}

// The author's own words, written as a setup script passes them: in quotes when they hold
// blanks.
TEST(CallOptions, GivesTheAuthorsWords)
{
    DownloadOptions download;
    ASSERT_EQ(ReadDownloadOptions("/title=\"My Product Setup\" /SOURCE=\"My Product\" "
                                  "/useragent=\"MyProduct-Setup/2.0 (Windows)\" /texts=\"C:\\Temp Dir\\de.txt\"",
                                  download)
                  .kind,
              OptionProblem::None);
    EXPECT_EQ(download.title, "My Product Setup");
    EXPECT_EQ(download.source, "My Product");
    EXPECT_EQ(download.userAgent, "MyProduct-Setup/2.0 (Windows)");
    EXPECT_EQ(download.textsPath, "C:\\Temp Dir\\de.txt");
    UnpackOptions unpack;
    ASSERT_EQ(ReadUnpackOptions("/folders /title=Setup2 /texts=fr.txt", unpack).kind, OptionProblem::None);
    EXPECT_EQ(unpack.title, "Setup2");
    EXPECT_EQ(unpack.textsPath, "fr.txt");

    struct Case {
        std::string text;
        bool download;
        OptionProblem::Kind problem;
    };
    const Case cases[] = {
        {"/title=" + std::string(260, 'x'), true, OptionProblem::None},
        {"/title=" + std::string(261, 'x'), true, OptionProblem::BadValue},
        {"/useragent=", true, OptionProblem::BadValue},
        {"/source=\"\"", true, OptionProblem::BadValue},
        {"/texts=a /texts=b", true, OptionProblem::Twice},
        {"/texts=" + std::string(1025, 'x'), false, OptionProblem::BadValue},
        {"/source=x", false, OptionProblem::Unknown},
        {"/useragent=x", false, OptionProblem::Unknown},
    };
    for (const Case& c : cases) {
        DownloadOptions downloadOptions;
        UnpackOptions unpackOptions;
        const OptionProblem problem = c.download ? ReadDownloadOptions(c.text.c_str(), downloadOptions)
                                                 : ReadUnpackOptions(c.text.c_str(), unpackOptions);
        EXPECT_EQ(problem.kind, c.problem) << c.text;
    }
}

TEST(CallOptions, GivesTheUnpackValues)
{
    struct Case {
        const char* text;
        OptionProblem::Kind problem;
        bool silent;
        bool createFolders;
    };
    const Case cases[] = {
        {"/silent", OptionProblem::None, true, false},
        {"/FOLDERS", OptionProblem::None, false, true},
        {" /folders /Silent ", OptionProblem::None, true, true},
        {"/folders /folders", OptionProblem::Twice, false, false},
        {"/timeout=5", OptionProblem::Unknown, false, false},
        {"/folders=1", OptionProblem::BadValue, false, false},
    };
    for (const Case& c : cases) {
        UnpackOptions options;
        EXPECT_EQ(ReadUnpackOptions(c.text, options).kind, c.problem) << c.text;
        EXPECT_EQ(options.silent, c.silent) << c.text;
        EXPECT_EQ(options.createFolders, c.createFolders) << c.text;
    }
}

TEST(CallOptions, AStoppedTextStoresNothing)
{
    DownloadOptions options;
    EXPECT_EQ(ReadDownloadOptions("/silent /retries=3 /bogus", options).kind, OptionProblem::Unknown);
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(options.retries, 0u);
}

// Text options and options that may be given more than once, as a table of their own: a
// call's table adds such an option as one row.
struct TextOptions {
    std::vector<std::string> mirrors;
    std::string title;
};

const OptionRow<TextOptions> kTextOptionRows[] = {
    {{"mirror", OptionSpec::Text, 1, 16, 3},
     [](const OptionValue& value, TextOptions& options) { options.mirrors = value.texts; }},
    {{"title", OptionSpec::Text, 1, 8}, [](const OptionValue& value, TextOptions& options) { options.title = value.texts.front(); }},
};

TEST(CallOptions, TextAndRepeatedOptions)
{
    struct Case {
        const char* text;
        OptionProblem::Kind problem;
        std::vector<std::string> mirrors;
        std::string title;
    };
    const Case cases[] = {
        {"/mirror=http://a/", OptionProblem::None, {"http://a/"}, ""},
        {"/MIRROR=a /title=Setup /mirror=b /mirror=c", OptionProblem::None, {"a", "b", "c"}, "Setup"},
        {"/title=a=b", OptionProblem::None, {}, "a=b"},
        {"/title=12345678", OptionProblem::None, {}, "12345678"},
        {"/mirror=a /mirror=b /mirror=c /mirror=d", OptionProblem::Twice, {}, ""},
        {"/title=a /title=b", OptionProblem::Twice, {}, ""},
        {"/title=123456789", OptionProblem::BadValue, {}, ""},
        {"/title=", OptionProblem::BadValue, {}, ""},
        {"/title", OptionProblem::BadValue, {}, ""},
        {"/title=\"a b\"", OptionProblem::None, {}, "a b"},
        {"/title=\" \t \" /mirror=x", OptionProblem::None, {"x"}, " \t "},
        {"/title=\"say \"\"hi\"\"\"", OptionProblem::None, {}, "say \"hi\""},
        {"/title=\"\"\"\"", OptionProblem::None, {}, "\""},
        {"/title=\"/m=x\"", OptionProblem::None, {}, "/m=x"},
        {"/title=a\"b", OptionProblem::None, {}, "a\"b"},
        {"/title=\"12345678\"", OptionProblem::None, {}, "12345678"},
        {"/title=\"123456789\"", OptionProblem::BadValue, {}, ""},
        {"/title=\"\"", OptionProblem::BadValue, {}, ""},
        {"/title=\"a b", OptionProblem::BadValue, {}, ""},
        {"/title=\"a\"b", OptionProblem::BadValue, {}, ""},
        {"/title=\"a\"\"", OptionProblem::BadValue, {}, ""},
    };
    for (const Case& c : cases) {
        TextOptions options;
        EXPECT_EQ(ReadCallOptions(c.text, kTextOptionRows, options).kind, c.problem) << c.text;
        EXPECT_EQ(options.mirrors, c.mirrors) << c.text;
        EXPECT_EQ(options.title, c.title) << c.text;
    }
}

// One option's values read again from a text the table took, word for word as the table
// reads them: quotes, doubled quotes, names in any case, the other words passed over.
TEST(CallOptions, OptionTextsReadsOneOptionAgain)
{
    struct Case {
        const char* text;
        std::vector<std::string> mirrors;
    };
    const Case cases[] = {
        {"", {}},
        {"/silent /title=x", {}},
        {"/mirror=http://a/", {"http://a/"}},
        {"/MIRROR=a /title=\"/mirror=b\" /Mirror=\"c \"\"d\"\"\"", {"a", "c \"d\""}},
        {"  /mirror=a\r\n/mirror=b\t", {"a", "b"}},
        {"/mirror=http://h/f?q=\xC3\xB6 /mirror=http://b\xC3\xBC" "cher.example/",
         {"http://h/f?q=\xC3\xB6", "http://b\xC3\xBC" "cher.example/"}},
        {"/mirrors=a /mirror", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionTexts(c.text, "mirror"), c.mirrors) << c.text;
    }
    EXPECT_TRUE(OptionTexts(nullptr, "mirror").empty());
}

} // namespace
