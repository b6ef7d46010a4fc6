// The lines of an unpack: which form each call prints them in, each line built from its
// texts in both forms (the plain exports' exact English lines among them), and a whole
// unpack in another language's words.
#include "stdio_unpack_files.h"
#include "unpack_core.h"
#include "unpack_lines.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace unpack_test;

TEST(UnpackLineForm, OfEachCall)
{
    const struct {
        const char* label;
        bool twoPrefixes;
        bool extended;
        bool blank;
        bool backslashes;
    } cases[] = {
        {"Unpack", false, false, true, false},
        {"UnpackMultipaths", true, false, false, false},
        {"UnpackEx, one prefix", false, true, true, true},
        {"UnpackEx, two prefixes", true, true, true, true},
    };
    for (const auto& c : cases) {
        const UnpackLineForm form = UnpackLineFormOf(c.twoPrefixes, c.extended);
        EXPECT_EQ(form.blankBeforeOutcome, c.blank) << c.label;
        EXPECT_EQ(form.backslashes, c.backslashes) << c.label;
    }
}

TEST(UnpackShownPath, CutAtANulAndOneSeparator)
{
    const struct {
        std::string path;
        bool backslashes;
        std::string shown;
    } cases[] = {
        {"C:\\Out\\docs/guide.txt", false, "C:\\Out\\docs/guide.txt"},
        {"C:\\Out\\docs/guide.txt", true, "C:\\Out\\docs\\guide.txt"},
        {"C:/Out/a//b", true, "C:\\Out\\a\\\\b"},
        {std::string("C:\\Out\\evil\0/hidden", 19), false, "C:\\Out\\evil"},
        {std::string("C:\\Out\\evil\0/hidden", 19), true, "C:\\Out\\evil"},
        {"", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownPath(c.path, c.backslashes), c.shown) << c.path;
    }
}

// German words with the placeholders in another order than the English ones.
UnpackLineTexts GermanTexts()
{
    UnpackLineTexts texts;
    texts.preparing = "%1 Dateien werden entpackt";
    texts.noCount = "Die Paketdatei nennt keine lesbare Anzahl";
    texts.endsAfter = "Von %2 Dateien endet die Paketdatei nach %1";
    texts.badSize = "Ung\xC3\xBCltige Gr\xC3\xB6\xC3\x9F" "e f\xC3\xBCr %1;";
    texts.stopsAfter = "Schluss nach %1 von %2 Dateien";
    texts.member = "%2 Bytes nach %1";
    texts.written = "OK, %1 Bytes geschrieben";
    texts.cannotOpen = "%1 l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen";
    texts.cannotWrite = "%1 l\xC3\xA4sst sich nicht schreiben";
    return texts;
}

const char kPath[] = "C:\\Out\\docs/guide.txt";

struct LineCase {
    const char* label;
    std::function<std::string(const CUnpackLines&)> build;
    const char* english;  // plain, one prefix
    const char* english2; // plain, two prefixes
    const char* extended; // extended, one prefix or two
    const char* german;   // extended, German texts
};

std::string MemberWritten(const CUnpackLines& lines)
{
    return lines.MemberStart(kPath, 12) + lines.Written(9);
}

std::string MemberCannotOpen(const CUnpackLines& lines)
{
    return lines.MemberStart(kPath, 12) + lines.CannotOpen(kPath);
}

std::string MemberCannotWrite(const CUnpackLines& lines)
{
    return lines.MemberStart(kPath, 12) + lines.CannotWrite(kPath);
}

const LineCase kLineCases[] = {
    {"Preparing", [](const CUnpackLines& l) { return l.Preparing(3); }, "Preparing to unpack 3 files\n",
     "Preparing to unpack 3 files\n", "Preparing to unpack 3 files\n", "3 Dateien werden entpackt\n"},
    {"NoCount", [](const CUnpackLines& l) { return l.NoCount(); }, "Pack file has no readable file count\n",
     "Pack file has no readable file count\n", "Pack file has no readable file count\n",
     "Die Paketdatei nennt keine lesbare Anzahl\n"},
    {"EndsAfter", [](const CUnpackLines& l) { return l.EndsAfter(1, 3); }, "Pack file ends after 1 of 3 files\n",
     "Pack file ends after 1 of 3 files\n", "Pack file ends after 1 of 3 files\n",
     "Von 3 Dateien endet die Paketdatei nach 1\n"},
    {"BadSize", [](const CUnpackLines& l) { return l.BadSize(kPath, 1, 3); },
     "Pack file has a bad size for C:\\Out\\docs/guide.txt; unpacking stops after 1 of 3 files\n",
     "Pack file has a bad size for C:\\Out\\docs/guide.txt; unpacking stops after 1 of 3 files\n",
     "Pack file has a bad size for C:\\Out\\docs\\guide.txt; unpacking stops after 1 of 3 files\n",
     "Ung\xC3\xBCltige Gr\xC3\xB6\xC3\x9F" "e f\xC3\xBCr C:\\Out\\docs\\guide.txt; Schluss nach 1 von 3 Dateien\n"},
    {"Written", MemberWritten, "Unpacking C:\\Out\\docs/guide.txt (12 bytes) OK, written=9 bytes\n",
     "Unpacking C:\\Out\\docs/guide.txt (12 bytes)OK, written=9 bytes\n",
     "Unpacking C:\\Out\\docs\\guide.txt (12 bytes) OK, written=9 bytes\n",
     "12 Bytes nach C:\\Out\\docs\\guide.txt OK, 9 Bytes geschrieben\n"},
    {"CannotOpen", MemberCannotOpen,
     "Unpacking C:\\Out\\docs/guide.txt (12 bytes) Cannot open C:\\Out\\docs/guide.txt\n",
     "Unpacking C:\\Out\\docs/guide.txt (12 bytes)Cannot open C:\\Out\\docs/guide.txt\n",
     "Unpacking C:\\Out\\docs\\guide.txt (12 bytes) Cannot open C:\\Out\\docs\\guide.txt\n",
     "12 Bytes nach C:\\Out\\docs\\guide.txt C:\\Out\\docs\\guide.txt l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen\n"},
    {"CannotWrite", MemberCannotWrite,
     "Unpacking C:\\Out\\docs/guide.txt (12 bytes) Cannot write C:\\Out\\docs/guide.txt\n",
     "Unpacking C:\\Out\\docs/guide.txt (12 bytes)Cannot write C:\\Out\\docs/guide.txt\n",
     "Unpacking C:\\Out\\docs\\guide.txt (12 bytes) Cannot write C:\\Out\\docs\\guide.txt\n",
     "12 Bytes nach C:\\Out\\docs\\guide.txt C:\\Out\\docs\\guide.txt l\xC3\xA4sst sich nicht schreiben\n"},
};

TEST(UnpackLines, EachLineInEachFormAndInOtherWords)
{
    const UnpackLineTexts english = BuiltInUnpackLineTexts();
    const UnpackLineTexts german = GermanTexts();
    const CUnpackLines plainOne(english, UnpackLineFormOf(false, false));
    const CUnpackLines plainTwo(english, UnpackLineFormOf(true, false));
    for (const LineCase& c : kLineCases) {
        EXPECT_EQ(c.build(plainOne), c.english) << c.label;
        EXPECT_EQ(c.build(plainTwo), c.english2) << c.label;
        for (const bool twoPrefixes : {false, true}) {
            const UnpackLineForm form = UnpackLineFormOf(twoPrefixes, true);
            EXPECT_EQ(c.build(CUnpackLines(english, form)), c.extended) << c.label << twoPrefixes;
            EXPECT_EQ(c.build(CUnpackLines(german, form)), c.german) << c.label << twoPrefixes;
        }
    }
}

// A path's own "%1" or "%2" stays as it is: the filled-in values are never read again.
TEST(UnpackLines, APathIsNeverReadForPlaceholders)
{
    const UnpackLineTexts english = BuiltInUnpackLineTexts();
    const CUnpackLines lines(english, UnpackLineFormOf(false, true));
    EXPECT_EQ(lines.MemberStart("C:\\%2\\%1.txt", 5) + lines.CannotOpen("C:\\%2\\%1.txt"),
              "Unpacking C:\\%2\\%1.txt (5 bytes) Cannot open C:\\%2\\%1.txt\n");
}

// Every text of the lines is the string table's, so a translation table can name each.
TEST(UnpackLines, EveryTextComesFromTheStringTable)
{
    std::size_t count = 0;
    const UnpackLineTextId* ids = UnpackLineTextIds(&count);
    EXPECT_EQ(count * sizeof(std::string), sizeof(UnpackLineTexts)) << "a text without its id";
    const UnpackLineTexts english = BuiltInUnpackLineTexts();
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_FALSE((english.*ids[i].text).empty()) << ids[i].id;
    }
}

// A whole unpack into two prefixes in the extended form with German words: the blank, one
// separator in the lines and in the box, every line of its own.
TEST(UnpackLines, AWholeUnpackInGermanInTheExtendedForm)
{
    CScratchDir scratch;
    fs::create_directories(scratch.path() / "dest" / "docs");
    const std::string pack = (scratch.path() / "pack.pak").string();
    WriteFile(pack, HeaderSlot("4") + EntrySlot("a.txt", "2") + EntrySlot("docs/b.txt", "3") +
                        EntrySlot("missing/c.txt", "1") + EntrySlot("d.txt", "x") + "AABBBC");
    const std::string prefix = (scratch.path() / "dest").string() + "/";
    const std::string shown = ShownPath(prefix, true);
    UnpackSettings settings = MakeUnpackSettings(prefix, &prefix, nullptr);
    CRecordingNotifier notifier;
    settings.notifier = &notifier;
    settings.lineTexts = GermanTexts();
    settings.lineForm = UnpackLineFormOf(true, true);
    CStdioUnpackFiles files;
    struct CPartsSink : CUnpackLineSink {
        void BeginLine(const std::string& text) override { parts.push_back("begin:" + text); }
        void EndLine(const std::string& text) override { parts.push_back("end:" + text); }
        std::vector<std::string> parts;
    } sink;

    const UnpackReport report = RunUnpack(pack, settings, files, sink);

    EXPECT_FALSE(report.complete);
    EXPECT_EQ(sink.parts, (std::vector<std::string>{
                              "end:4 Dateien werden entpackt\n",
                              "begin:2 Bytes nach " + shown + "a.txt ",
                              "end:OK, 2 Bytes geschrieben\n",
                              "begin:3 Bytes nach " + shown + "docs\\b.txt ",
                              "end:OK, 3 Bytes geschrieben\n",
                              "begin:1 Bytes nach " + shown + "missing\\c.txt ",
                              "end:" + shown + "missing\\c.txt l\xC3\xA4sst sich nicht \xC3\xB6" "ffnen\n",
                              "end:Ung\xC3\xBCltige Gr\xC3\xB6\xC3\x9F" "e f\xC3\xBCr " + shown +
                                  "d.txt; Schluss nach 3 von 4 Dateien\n",
                          }));
    EXPECT_EQ(notifier.paths, (std::vector<std::string>{shown + "missing\\c.txt"}));
    EXPECT_EQ(ReadFile(scratch.path() / "dest" / "docs" / "b.txt"), "BBB");
}

// A header without a number gives two lines, each a line of its own for the sink.
TEST(UnpackLines, NoReadableCountIsALineOfItsOwn)
{
    CScratchDir scratch;
    const std::string pack = (scratch.path() / "pack.pak").string();
    WriteFile(pack, HeaderSlot("none"));
    std::vector<std::string> ends;
    struct CEndsSink : CUnpackLineSink {
        explicit CEndsSink(std::vector<std::string>& ends) : m_ends(ends) {}
        void BeginLine(const std::string&) override {}
        void EndLine(const std::string& text) override { m_ends.push_back(text); }
        std::vector<std::string>& m_ends;
    } sink(ends);
    CStdioUnpackFiles files;
    RunUnpack(pack, MakeUnpackSettings(scratch.Prefix(), nullptr, nullptr), files, sink);
    EXPECT_EQ(ends,
              (std::vector<std::string>{"Preparing to unpack 0 files\n", "Pack file has no readable file count\n"}));
}

} // namespace
