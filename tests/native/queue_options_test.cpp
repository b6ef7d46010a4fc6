// The options of the queue's commands, one word each as the plugin hands them over, and the
// display each command shows.
#include "queue_options.h"
#include "string_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;
using P = OptionProblem;

const std::string kHash = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
// A publisher's key as /key takes it: X || Y, 64 bytes in hexadecimal.
const std::string kKey = "AB" + std::string(126, '1');

struct ProblemCase {
    const char* label;
    Words words;
    OptionProblem::Kind problem;
    std::string word;
};

TEST(QueueOptions, AddTakesAFilesOwnOptions)
{
    const ProblemCase cases[] = {
        {"none", {}, P::None, ""},
        {"every one", {"/sha256=" + kHash, "/mirror=http://b/f", "/MIRROR=http://c/f", "/size=1048576",
                       "/header=X-Api-Key: secret"}, P::None, ""},
        {"a signed file's", {"/sig=auto", "/key=" + kKey, "/authenticode=CN=Acme"}, P::None, ""},
        {"a signature file of its own", {"/sig=http://b/f.sig", "/key=" + kKey}, P::None, ""},
        {"a bad key", {"/key=12"}, P::BadValue, "/key=12"},
        {"a size past 4 GiB", {"/size=6442450944"}, P::None, ""},
        {"the largest size", {"/size=18446744073709551615"}, P::None, ""},
        {"a size of 0", {"/size=0"}, P::None, ""},
        {"a quoted size", {"/size=\"77\""}, P::None, ""},
        {"a size past 64 bits", {"/size=18446744073709551616"}, P::BadValue, "/size=18446744073709551616"},
        {"a size with a sign", {"/size=+5"}, P::BadValue, "/size=+5"},
        {"a size with a unit", {"/size=5MB"}, P::BadValue, "/size=5MB"},
        {"a size with a blank", {"/size=5 "}, P::BadValue, "/size=5 "},
        {"no size", {"/size"}, P::BadValue, "/size"},
        {"a size twice", {"/size=1", "/size=2"}, P::Twice, "/size=2"},
        {"a hash twice", {"/sha256=" + kHash, "/sha256=" + kHash}, P::Twice, "/sha256=" + kHash},
        {"a bad hash", {"/sha256=abc"}, P::BadValue, "/sha256=abc"},
        {"Start's option", {"/parallel=2"}, P::Unknown, "/parallel=2"},
        {"a dialog option is Start's", {"/title=Acme"}, P::Unknown, "/title=Acme"},
        {"a display is Start's", {"/silent"}, P::Unknown, "/silent"},
        {"no option at all", {"size=5"}, P::Unknown, "size=5"},
        {"a header refused by its own rules", {"/header=Host: example.com"}, P::Refused, "Host"},
        {"a header's value is never shown", {"/header=X-Api-Key: secret", "/header=X-Api-Key: other"}, P::Refused,
         "X-Api-Key"},
    };
    for (const ProblemCase& c : cases) {
        AddOptions options;
        const OptionProblem problem = ReadAddOptions(c.words, options);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
    }
}

TEST(QueueOptions, AddStoresWhatItWasGiven)
{
    AddOptions options;
    ASSERT_EQ(ReadAddOptions({"/sha256=" + kHash, "/mirror=http://b/f", "/size=6442450944",
                              "/header=X-Api-Key: secret"},
                             options)
                  .kind,
              P::None);
    EXPECT_EQ(options.file.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    EXPECT_EQ(options.file.mirrors, Words({"http://b/f"}));
    EXPECT_EQ(options.file.headerLines, "X-Api-Key: secret\r\n");
    EXPECT_TRUE(options.sizeGiven);
    EXPECT_EQ(options.size, 6442450944u);

    AddOptions signedFile;
    ASSERT_EQ(ReadAddOptions({"/sig=auto", "/key=" + kKey, "/authenticode=CN=Acme"}, signedFile).kind, P::None);
    EXPECT_TRUE(signedFile.file.signature.fromEachUrl);
    EXPECT_EQ(signedFile.file.signature.keyCount, 1u);
    EXPECT_EQ(signedFile.file.signature.keys[0][0], 0xABu);
    EXPECT_EQ(signedFile.file.signature.publisher, "CN=Acme");

    AddOptions untouched;
    untouched.size = 7;
    EXPECT_EQ(ReadAddOptions({"/size=5", "/title=x"}, untouched).kind, P::Unknown);
    EXPECT_FALSE(untouched.sizeGiven) << "nothing is stored when the words have a problem";
    EXPECT_EQ(untouched.size, 7u);
}

TEST(QueueOptions, StartTakesHowTheQueueRunsAndShows)
{
    const ProblemCase cases[] = {
        {"none", {}, P::None, ""},
        {"a display and its options", {"/page", "/parallel=4", "/continue", "/return=kind", "/title=Acme Setup",
                                        "/source=Acme", "/timeout=30", "/retries=3", "/nobox",
                                        "/texts=C:\\Users\\John Smith\\texts.txt", "/useragent=Acme/2.0"},
         P::None, ""},
        {"each display", {"/POPUP"}, P::None, ""},
        {"background", {"/background", "/parallel=1"}, P::None, ""},
        {"/return in any case", {"/return=KIND"}, P::None, ""},
        {"two displays", {"/page", "/silent"}, P::Refused, "/silent"},
        {"background and a display", {"/background", "/Popup"}, P::Refused, "/Popup"},
        {"one display twice", {"/page", "/PAGE"}, P::Twice, "/PAGE"},
        {"no parallel 0", {"/parallel=0"}, P::BadValue, "/parallel=0"},
        {"no parallel 5", {"/parallel=5"}, P::BadValue, "/parallel=5"},
        {"another /return", {"/return=text"}, P::BadValue, "/return=text"},
        {"/continue takes no value", {"/continue=yes"}, P::BadValue, "/continue=yes"},
        {"a dialog option's value as the download reads it", {"/timeout=0"}, P::BadValue, "/timeout=0"},
        {"a file's option is Add's", {"/sha256=" + kHash}, P::Unknown, "/sha256=" + kHash},
        {"a mirror is Add's", {"/mirror=http://b/f"}, P::Unknown, "/mirror=http://b/f"},
        {"a header is Add's, its value never shown", {"/header=X-Api-Key: secret"}, P::Unknown,
         "/header=X-Api-Key: ..."},
        {"an unknown one", {"/quiet"}, P::Unknown, "/quiet"},
    };
    for (const ProblemCase& c : cases) {
        StartOptions options;
        const OptionProblem problem = ReadStartOptions(c.words, options);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
        if (problem.kind == P::Refused) {
            EXPECT_EQ(problem.textId, static_cast<unsigned>(IDS_QUEUE_TWO_DISPLAYS)) << c.label;
        }
    }
}

TEST(QueueOptions, StartStoresWhatItWasGiven)
{
    StartOptions options;
    ASSERT_EQ(ReadStartOptions({"/background", "/parallel=3", "/continue", "/return=kind", "/title=Acme Setup",
                                "/retries=2"},
                               options)
                  .kind,
              P::None);
    EXPECT_EQ(options.mode, DisplayMode::Background);
    EXPECT_EQ(options.parallel, 3u);
    EXPECT_TRUE(options.continueOnFailure);
    EXPECT_TRUE(options.kindWords);
    EXPECT_EQ(options.call.title, "Acme Setup");
    EXPECT_EQ(options.call.retries, 2u);

    StartOptions defaults;
    ASSERT_EQ(ReadStartOptions({}, defaults).kind, P::None);
    EXPECT_EQ(defaults.mode, DisplayMode::Unset);
    EXPECT_EQ(defaults.parallel, 1u);
    EXPECT_FALSE(defaults.continueOnFailure);
    EXPECT_FALSE(defaults.kindWords);
}

TEST(QueueOptions, WaitTakesOneDisplay)
{
    struct Case {
        Words words;
        OptionProblem::Kind problem;
        DisplayMode mode;
    };
    const Case cases[] = {
        {{}, P::None, DisplayMode::Unset},
        {{"/page"}, P::None, DisplayMode::Page},
        {{"/Popup"}, P::None, DisplayMode::Popup},
        {{"/silent"}, P::None, DisplayMode::Silent},
        {{"/background"}, P::Unknown, DisplayMode::Unset},
        {{"/page", "/popup"}, P::Refused, DisplayMode::Unset},
        {{"/title=Acme"}, P::Unknown, DisplayMode::Unset},
        {{"/parallel=2"}, P::Unknown, DisplayMode::Unset},
    };
    for (const Case& c : cases) {
        WaitOptions options;
        EXPECT_EQ(ReadWaitOptions(c.words, options).kind, c.problem) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(options.mode, c.mode) << (c.words.empty() ? "" : c.words[0]);
    }
}

TEST(QueueOptions, ShowsWhereTheInstallerCanShowIt)
{
    using D = DisplayMode;
    struct Case {
        D given;
        bool silent;
        bool page;
        D shown;
    };
    const Case cases[] = {
        // No display given: the page in a section, the pop-up without one (.onInit), none under /S.
        {D::Unset, false, true, D::Page},
        {D::Unset, false, false, D::Popup},
        {D::Unset, true, true, D::Silent},
        {D::Unset, true, false, D::Silent},
        // /page where there is no page: the pop-up.
        {D::Page, false, true, D::Page},
        {D::Page, false, false, D::Popup},
        {D::Page, true, true, D::Silent},
        {D::Popup, false, true, D::Popup},
        {D::Popup, false, false, D::Popup},
        {D::Popup, true, false, D::Silent},
        {D::Silent, false, true, D::Silent},
        {D::Silent, false, false, D::Silent},
        // In the background whatever the installer shows; Wait decides the display.
        {D::Background, false, true, D::Background},
        {D::Background, false, false, D::Background},
        {D::Background, true, false, D::Background},
    };
    for (const Case& c : cases) {
        InstallerFacts facts;
        facts.silent = c.silent;
        facts.instFilesPage = c.page;
        EXPECT_EQ(DisplayModeFor(c.given, facts), c.shown)
            << static_cast<int>(c.given) << " silent " << c.silent << " page " << c.page;
    }
}

} // namespace
