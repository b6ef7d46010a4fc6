// The option words of the extended calls and the plugin, read through the tables the DLL
// ships: an extended call's one text split into its words, or the plugin's words as given.
#include "call_options.h"
#include "download_options.h"
#include "unpack_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// An extended call's option text, split into its words as the call splits it.
OptionProblem ReadDownloadText(const char* text, DownloadOptions& options)
{
    return ReadDownloadOptions(SplitOptionText(text), options);
}

OptionProblem ReadUnpackText(const char* text, UnpackOptions& options)
{
    return ReadUnpackOptions(SplitOptionText(text), options);
}

// 64 hex digits with the letters in upper case, so that GivesTheDownloadValues can see the hash
// stored in lower case.
const std::string kHash = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

// Gives as many mirrors as the download table accepts, with the hosts a to h. Each word brings its
// own leading blank, so the text also begins with one; the ninth mirror in the table below is host
// i.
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
        const OptionProblem problem = ReadDownloadText(c.text.c_str(), options);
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
        const OptionProblem problem = ReadDownloadText(c.text, options);
        EXPECT_EQ(problem.kind, c.problem) << c.text;
        EXPECT_EQ(problem.word, c.word) << c.text;
    }
}

TEST(CallOptions, SplitsAnOptionTextIntoItsWords)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char* text;
        Words words;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {" \t\r\n", {}},
        {"/a", {"/a"}},
        {"  /a\t/b=1\r\n/c ", {"/a", "/b=1", "/c"}},
        {"/t=\"x y\" /c", {"/t=\"x y\"", "/c"}},
        {"/t=\"say \"\"hi\"\"\" /c", {"/t=\"say \"\"hi\"\"\"", "/c"}},
        {"/t=\"a\r\nb\"", {"/t=\"a\r\nb\""}},
        {"/t=a\"b c\"", {"/t=a\"b", "c\""}},
        {"/t=\"open /c", {"/t=\"open /c"}},
        {"\"/a b\"", {"\"/a", "b\""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitOptionText(c.text), c.words) << (c.text != nullptr ? c.text : "(null)");
    }
}

// The plugin's form: each word one option, as the installer's stack holds it. Blanks,
// quotes, ";" and "=" in a value are the value's own; a value that starts with a quote is
// the text between the quotes, as in the extended calls.
TEST(CallOptions, OneWordIsOneOption)
{
    using Words = std::vector<std::string>;
    struct Case {
        const char* label;
        Words words;
        OptionProblem::Kind problem;
        std::string word;
        std::string title;
        std::string userAgent;
        std::string textsPath;
    };
    const std::string texts = "C:\\users\\John Smith\\Temp\\nsga988.tmp\\texts.txt";
    const Case cases[] = {
        {"a title with blanks", {"/title=Acme Widget Setup"}, OptionProblem::None, "", "Acme Widget Setup", "", ""},
        {"an agent with blanks and ;", {"/useragent=AcmeSetup/2.0 (Windows; x86)"}, OptionProblem::None, "", "",
         "AcmeSetup/2.0 (Windows; x86)", ""},
        {"a path with blanks", {"/texts=" + texts, "/silent"}, OptionProblem::None, "", "", "", texts},
        {"quotes are taken off", {"/title=\"Acme\""}, OptionProblem::None, "", "Acme", "", ""},
        {"quotes around blanks", {"/TITLE=\"Acme Widget\""}, OptionProblem::None, "", "Acme Widget", "", ""},
        {"a doubled quote inside quotes", {"/title=\"a\"\"b\""}, OptionProblem::None, "", "a\"b", "", ""},
        {"quotes inside a value", {"/title=Say \"Hi\" now"}, OptionProblem::None, "", "Say \"Hi\" now", "", ""},
        {"blanks at either end are the value's", {"/title= Acme "}, OptionProblem::None, "", " Acme ", "", ""},
        {"= and / inside", {"/title=a=b /silent"}, OptionProblem::None, "", "a=b /silent", "", ""},
        {"every option a word", {"/silent", "/title=A B", "/useragent=C D"}, OptionProblem::None, "", "A B", "C D", ""},
        {"two options in one word are one word", {"/silent /retries=2"}, OptionProblem::Unknown, "/silent /retries=2",
         "", "", ""},
        {"text after the closing quote", {"/title=\"Acme\" Setup"}, OptionProblem::BadValue, "/title=\"Acme\" Setup",
         "", "", ""},
        {"no closing quote", {"/title=\"Acme"}, OptionProblem::BadValue, "/title=\"Acme", "", "", ""},
        {"an empty word", {""}, OptionProblem::Unknown, "", "", "", ""},
        {"twice", {"/retries=2", "/RETRIES=3"}, OptionProblem::Twice, "/RETRIES=3", "", "", ""},
    };
    for (const Case& c : cases) {
        DownloadOptions options;
        const OptionProblem problem = ReadDownloadOptions(c.words, options);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
        EXPECT_EQ(options.title, c.title) << c.label;
        EXPECT_EQ(options.userAgent, c.userAgent) << c.label;
        EXPECT_EQ(options.textsPath, c.textsPath) << c.label;
    }
}

// A title, a source and a User-Agent are one line of text: a control character (a line
// break would make a header line of its own) is no value of theirs, in either form.
TEST(CallOptions, ControlCharactersAreNoValueOfALineOption)
{
    struct Case {
        std::string word;
        bool download;
        OptionProblem::Kind problem;
    };
    const Case cases[] = {
        {"/useragent=ok\r\nCookie: session=stolen", true, OptionProblem::BadValue},
        {"/useragent=ok\nCookie: session=stolen", true, OptionProblem::BadValue},
        {"/useragent=ok\r", true, OptionProblem::BadValue},
        {"/useragent=\"ok\r\nCookie: x\"", true, OptionProblem::BadValue},
        {"/title=a\tb", true, OptionProblem::BadValue},
        {"/title=\x01", true, OptionProblem::BadValue},
        {"/source=x\x7F", true, OptionProblem::BadValue},
        {"/source=x\x1F", true, OptionProblem::BadValue},
        {"/title=a\rb", false, OptionProblem::BadValue},
        {"/useragent=ok \"x\" ~", true, OptionProblem::None},
        {"/title=M\xFCller Caf\xE9", true, OptionProblem::None},
        {"/source=\x80\xFF", true, OptionProblem::None},
        {"/title=Setup 2", false, OptionProblem::None},
    };
    for (const Case& c : cases) {
        DownloadOptions download;
        UnpackOptions unpack;
        const OptionProblem listed =
            c.download ? ReadDownloadOptions({c.word}, download) : ReadUnpackOptions({c.word}, unpack);
        EXPECT_EQ(listed.kind, c.problem) << c.word;
        // The extended calls' text: quoted, as a value with blanks or line breaks must be.
        const std::size_t equals = c.word.find('=');
        std::string quoted = c.word;
        if (c.word[equals + 1] != '"') {
            quoted = c.word.substr(0, equals + 1) + "\"";
            for (const char ch : c.word.substr(equals + 1)) {
                quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            }
            quoted += "\"";
        }
        const OptionProblem inText =
            c.download ? ReadDownloadText(quoted.c_str(), download) : ReadUnpackText(quoted.c_str(), unpack);
        EXPECT_EQ(inText.kind, c.problem) << quoted;
        EXPECT_EQ(inText.word, c.problem == OptionProblem::None ? "" : quoted) << quoted;
    }
}

TEST(CallOptions, NoTextMeansTheDefaults)
{
    DownloadOptions download;
    EXPECT_EQ(ReadDownloadOptions(SplitOptionText(nullptr), download).kind, OptionProblem::None);
    EXPECT_FALSE(download.silent);
    EXPECT_EQ(download.timeoutSeconds, 0u);
    EXPECT_EQ(download.retries, 0u);
    EXPECT_EQ(download.sha256, "");
    UnpackOptions unpack;
    EXPECT_EQ(ReadUnpackOptions({}, unpack).kind, OptionProblem::None);
    EXPECT_FALSE(unpack.silent);
    EXPECT_FALSE(unpack.createFolders);
}

TEST(CallOptions, GivesTheDownloadValues)
{
    DownloadOptions options;
    const std::string text = "/TIMEOUT=30 /sha256=" + kHash;
    ASSERT_EQ(ReadDownloadText(text.c_str(), options).kind, OptionProblem::None);
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(options.timeoutSeconds, 30u);
    EXPECT_EQ(options.retries, 0u);
    EXPECT_EQ(options.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    EXPECT_TRUE(options.mirrors.empty());

    DownloadOptions mirrored;
    ASSERT_EQ(ReadDownloadText("/mirror=http://A/File /MIRROR=https://b/", mirrored).kind, OptionProblem::None);
    EXPECT_EQ(mirrored.mirrors, (std::vector<std::string>{"http://A/File", "https://b/"}));

    DownloadOptions all;
    ASSERT_EQ(ReadDownloadText("/silent /retries=10 /timeout=3600", all).kind, OptionProblem::None);
    EXPECT_TRUE(all.silent);
    EXPECT_EQ(all.timeoutSeconds, 3600u);
    EXPECT_EQ(all.retries, 10u);
}

// The author's own words, written as a setup script passes them: in quotes when they hold
// blanks.
TEST(CallOptions, GivesTheAuthorsWords)
{
    DownloadOptions download;
    ASSERT_EQ(ReadDownloadText("/title=\"My Product Setup\" /SOURCE=\"My Product\" "
                                  "/useragent=\"MyProduct-Setup/2.0 (Windows)\" /texts=\"C:\\Temp Dir\\de.txt\"",
                                  download)
                  .kind,
              OptionProblem::None);
    EXPECT_EQ(download.title, "My Product Setup");
    EXPECT_EQ(download.source, "My Product");
    EXPECT_EQ(download.userAgent, "MyProduct-Setup/2.0 (Windows)");
    EXPECT_EQ(download.textsPath, "C:\\Temp Dir\\de.txt");
    UnpackOptions unpack;
    ASSERT_EQ(ReadUnpackText("/folders /title=Setup2 /texts=fr.txt", unpack).kind, OptionProblem::None);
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
        const OptionProblem problem = c.download ? ReadDownloadText(c.text.c_str(), downloadOptions)
                                                 : ReadUnpackText(c.text.c_str(), unpackOptions);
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
        EXPECT_EQ(ReadUnpackText(c.text, options).kind, c.problem) << c.text;
        EXPECT_EQ(options.silent, c.silent) << c.text;
        EXPECT_EQ(options.createFolders, c.createFolders) << c.text;
    }
}

TEST(CallOptions, AStoppedTextStoresNothing)
{
    DownloadOptions options;
    EXPECT_EQ(ReadDownloadText("/silent /retries=3 /bogus", options).kind, OptionProblem::Unknown);
    EXPECT_FALSE(options.silent);
    EXPECT_EQ(options.retries, 0u);
}

// Text options and options that may be given more than once, as a table of their own: a
// call's table adds such an option as one row.
struct TextOptions {
    std::vector<std::string> mirrors;
    std::string title;
    std::string agent;
};

const OptionRow<TextOptions> kTextOptionRows[] = {
    {{"mirror", OptionSpec::Text, 1, 16, 3},
     [](const OptionValue& value, TextOptions& options) { options.mirrors = value.texts; }},
    {{"title", OptionSpec::Text, 1, 8}, [](const OptionValue& value, TextOptions& options) { options.title = value.texts.front(); }},
    {{"agent", OptionSpec::Line, 1, 8}, [](const OptionValue& value, TextOptions& options) { options.agent = value.texts.front(); }},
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
        EXPECT_EQ(ReadCallOptions(SplitOptionText(c.text), kTextOptionRows, options).kind, c.problem) << c.text;
        EXPECT_EQ(options.mirrors, c.mirrors) << c.text;
        EXPECT_EQ(options.title, c.title) << c.text;
    }
}

// The one-line kind is the text kind without control characters: a table gives it to an
// option as one row.
TEST(CallOptions, LineOptions)
{
    struct Case {
        std::string word;
        OptionProblem::Kind problem;
        std::string agent;
    };
    const Case cases[] = {
        {"/agent=a b", OptionProblem::None, "a b"},
        {"/agent=\"a\"", OptionProblem::None, "a"},
        {"/agent= ~!\"#", OptionProblem::None, " ~!\"#"},
        {"/agent=12345678", OptionProblem::None, "12345678"},
        {"/agent=123456789", OptionProblem::BadValue, ""},
        {"/agent=", OptionProblem::BadValue, ""},
        {"/agent", OptionProblem::BadValue, ""},
        {"/agent=a\tb", OptionProblem::BadValue, ""},
        {"/agent=a\nb", OptionProblem::BadValue, ""},
        {"/agent=\"a\rb\"", OptionProblem::BadValue, ""},
        {"/agent=\x7F", OptionProblem::BadValue, ""},
        {std::string("/agent=a\0b", 10), OptionProblem::BadValue, ""},
        {"/title=a\tb", OptionProblem::None, ""},
    };
    for (const Case& c : cases) {
        TextOptions options;
        EXPECT_EQ(ReadCallOptions({c.word}, kTextOptionRows, options).kind, c.problem) << c.word;
        EXPECT_EQ(options.agent, c.agent) << c.word;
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
        EXPECT_EQ(OptionTexts(SplitOptionText(c.text), "mirror"), c.mirrors) << c.text;
    }
    EXPECT_TRUE(OptionTexts(SplitOptionText(nullptr), "mirror").empty());
}

TEST(CallOptions, NamesAnOptionWord)
{
    struct Case {
        const char* word;
        const char* name;
    } const cases[] = {
        {"/silent", "silent"},
        {"/Title=Acme Setup", "title"},
        {"/HEADER=X-A: b=c", "header"},
        {"/size=", "size"},
        {"/", ""},
        {"", ""},
        {"silent", ""},
        {"=/x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OptionWordName(c.word), c.name) << c.word;
    }
}

// What the options ask of the transfer: the plain calls' defaults, the extended calls' line
// speed, and the silence limit of /timeout.
TEST(DownloadOptions, AskTheTransferForItsLimitsAndBlocks)
{
    struct Case {
        bool extended;
        const char* text;
        std::uint32_t silenceLimitMs;
        std::uint32_t blockSize;
        std::uint32_t displayIntervalMs;
    } const cases[] = {
        {false, "", 60000, 1024, 0},
        {true, "", 60000, 65536, 100},
        {true, "/timeout=5", 5000, 65536, 100},
        {true, "/timeout=3600", 3600000, 65536, 100},
        {false, "/timeout=1", 1000, 1024, 0},
    };
    for (const Case& c : cases) {
        DownloadOptions options;
        options.extended = c.extended;
        ASSERT_EQ(ReadDownloadText(c.text, options).kind, OptionProblem::None) << c.text;
        EXPECT_EQ(SilenceLimitMs(options), c.silenceLimitMs) << c.text;
        EXPECT_EQ(BlockSize(options), c.blockSize) << c.extended;
        EXPECT_EQ(DisplayIntervalMs(options), c.displayIntervalMs) << c.extended;
    }
}

} // namespace
