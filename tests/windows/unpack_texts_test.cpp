// The unpack's lines and its "Setup" box in the author's words: UnpackExW with the German
// table that the release ships, in the host program whose standard output the test reads,
// beside the plain exports, whose lines stay exactly as they were. The extended form has
// the blank before a member's outcome with two prefixes too, and shows every path with
// backslashes only.
#include "child_process.h"
#include "scratch_folder.h"
#include "test_pack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A shipped table as the DLL opens it: the source tree's path as Wine names it.
std::wstring TablePath(const char* file)
{
    std::string path = std::string(IH_TRANSLATIONS_DIR) + "/" + file;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return WideFromAnsi(path);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Names with '/' and '\', and one whose folder is missing.
const std::vector<PackMember> kMembers = {
    {"a.txt", "first"}, {"docs/b.txt", "second"}, {"missing/c.txt", "third"}};

// The German lines of kMembers, in the Western code page; {1} and {2} stand for the
// prefixes.
const char kGermanLines[] =
    "Entpacken von 3 Dateien wird vorbereitet\n"
    "Entpacke {1}a.txt (5 Bytes) OK, geschrieben: 5 Bytes\n"
    "Entpacke {2}docs\\b.txt (6 Bytes) OK, geschrieben: 6 Bytes\n"
    "Entpacke {2}missing\\c.txt (5 Bytes) \xD6" "ffnen nicht m\xF6glich: {2}missing\\c.txt\n";
const char kGermanBox[] = "Die Datei {2}missing\\c.txt kann nicht geschrieben werden.  Bitte beenden Sie alle "
                          "Anwendungen und starten Sie diese Installation erneut.";
const char kNotWritten[] = "1 of the files in the pack were not written whole; the first is {2}missing\\c.txt";

struct TextsCase {
    const char* label;
    const char* command;    // of the host
    const char* exportName;
    bool twoPrefixes;
    const wchar_t* options; // {TABLE}: the German table; null: a plain export, no options
    std::string lines;      // {1}, {2}: the prefixes
    int result;
    std::string errorText;  // of an extended call
    std::string boxCaption; // empty: no box
    std::string boxText;
};

void PrintTo(const TextsCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(UnpackTexts, LinesAndBoxInTheirWords)
{
    const TextsCase& c = GetParam();
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("words.pak"), BuildPack(kMembers));
    const std::wstring first = scratch.WidePrefix() + L"first\\";
    const std::wstring other = c.twoPrefixes ? scratch.WidePrefix() + L"other\\" : first;
    ASSERT_TRUE(MakeFolder(first));
    ASSERT_TRUE(other == first || MakeFolder(other));
    ASSERT_TRUE(MakeFolder(other + L"docs"));

    std::vector<std::wstring> arguments = {WideFromAnsi(c.command), scratch.WidePrefix() + L"words.pak", first};
    if (c.twoPrefixes) {
        arguments.push_back(other);
    } else if (c.options != nullptr) {
        arguments.push_back(L"-null-");
    }
    if (c.options != nullptr) {
        std::wstring options = c.options;
        const std::size_t table = options.find(L"{TABLE}");
        if (table != std::wstring::npos) {
            options.replace(table, 7, L"\"" + TablePath("de.txt") + L"\"");
        }
        arguments.push_back(options);
    }
    const ChildRun run = RunChild("ih_host.exe", arguments);

    const auto expand = [&](const std::string& text) {
        return ReplaceAll(ReplaceAll(text, "{1}", AnsiFromWide(first)), "{2}", AnsiFromWide(other));
    };
    std::string end = std::string(c.exportName) + " result: " + std::to_string(c.result) + "\n";
    if (c.options != nullptr) {
        end += "error text: " + c.errorText + "\n";
    }
    EXPECT_EQ(run.output, Crlf(expand(c.lines + end)));
    EXPECT_EQ(ReadWholeFile(other + L"docs\\b.txt"), "second");
    if (c.boxCaption.empty()) {
        EXPECT_TRUE(run.boxes.empty());
        return;
    }
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, c.boxCaption);
    EXPECT_EQ(run.boxes[0].text, expand(c.boxText));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UnpackTexts,
    ::testing::Values(
        TextsCase{"ExWOnePrefix", "unpack-ex-w", "UnpackExW", false, L"/texts={TABLE}", kGermanLines, 0, kNotWritten,
                  "", ""},
        TextsCase{"ExWTwoPrefixes", "unpack-ex-w", "UnpackExW", true, L"/texts={TABLE}", kGermanLines, 0, kNotWritten,
                  "Installation", kGermanBox},
        TextsCase{"ExWTwoPrefixesSilent", "unpack-ex-w", "UnpackExW", true, L"/texts={TABLE} /silent", kGermanLines,
                  0, kNotWritten, "", ""},
        TextsCase{"ExWTwoPrefixesEnglish", "unpack-ex-w", "UnpackExW", true, L"",
                  "Preparing to unpack 3 files\n"
                  "Unpacking {1}a.txt (5 bytes) OK, written=5 bytes\n"
                  "Unpacking {2}docs\\b.txt (6 bytes) OK, written=6 bytes\n"
                  "Unpacking {2}missing\\c.txt (5 bytes) Cannot open {2}missing\\c.txt\n",
                  0, kNotWritten, "Setup",
                  "Cannot write file: {2}missing\\c.txt.  Please quit all applications and rerun this installation."},
        // The plain exports: English, the paths as built, UnpackMultipaths without the blank.
        TextsCase{"MultipathsW", "multipaths-w", "UnpackMultipathsW", true, nullptr,
                  "Preparing to unpack 3 files\n"
                  "Unpacking {1}a.txt (5 bytes)OK, written=5 bytes\n"
                  "Unpacking {2}docs/b.txt (6 bytes)OK, written=6 bytes\n"
                  "Unpacking {2}missing/c.txt (5 bytes)Cannot open {2}missing/c.txt\n",
                  1, "", "Setup",
                  "Cannot write file: {2}missing/c.txt.  Please quit all applications and rerun this installation."},
        TextsCase{"UnpackW", "unpack-w", "UnpackW", false, nullptr,
                  "Preparing to unpack 3 files\n"
                  "Unpacking {1}a.txt (5 bytes) OK, written=5 bytes\n"
                  "Unpacking {1}docs/b.txt (6 bytes) OK, written=6 bytes\n"
                  "Unpacking {1}missing/c.txt (5 bytes) Cannot open {1}missing/c.txt\n",
                  1, "", "", ""}),
    [](const ::testing::TestParamInfo<TextsCase>& param) { return std::string(param.param.label); });

std::string SlotText(const std::string& name, const std::string& size)
{
    std::string slot = name;
    slot.resize(100, ' ');
    slot += size;
    slot.resize(120, ' ');
    return slot;
}

struct DamagedCase {
    const char* label;
    std::string pack;
    std::string lines;     // {1}: the prefix
    std::string errorText; // {1}: the prefix, {PACK}: the pack
};

void PrintTo(const DamagedCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackDamagedTexts : public ::testing::TestWithParam<DamagedCase> {};

// The lines of a damaged table in German too.
TEST_P(UnpackDamagedTexts, SaysItInGerman)
{
    const DamagedCase& c = GetParam();
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("damaged.pak"), c.pack);
    const std::wstring options = L"/texts=\"" + TablePath("de.txt") + L"\"";

    const ChildRun run = RunChild("ih_host.exe", {L"unpack-ex-w", scratch.WidePrefix() + L"damaged.pak",
                                                  scratch.WidePrefix(), L"-null-", options});

    const std::string expected = ReplaceAll(c.lines, "{1}", scratch.Prefix()) + "UnpackExW result: 0\nerror text: " +
                                 ReplaceAll(ReplaceAll(c.errorText, "{1}", scratch.Prefix()), "{PACK}",
                                            scratch.Path("damaged.pak")) +
                                 "\n";
    EXPECT_EQ(run.output, Crlf(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Packs, UnpackDamagedTexts,
    ::testing::Values(
        DamagedCase{"NoCount", std::string(120, ' ').replace(0, 3, "abc"),
                    "Entpacken von 0 Dateien wird vorbereitet\n"
                    "Die Paketdatei enth\xE4lt keine lesbare Dateianzahl\n",
                    "The pack file {PACK} is damaged: 0 of its files could not be unpacked"},
        DamagedCase{"EndsEarly", BuildPack({{"a.txt", ""}}).replace(0, 1, "3"),
                    "Entpacken von 3 Dateien wird vorbereitet\n"
                    "Entpacke {1}a.txt (0 Bytes) OK, geschrieben: 0 Bytes\n"
                    "Die Paketdatei endet nach 1 von 3 Dateien\n",
                    "The pack file {PACK} is damaged: 2 of its files could not be unpacked"},
        DamagedCase{"BadSize",
                    BuildPack({}).replace(0, 1, "2") + SlotText("docs/a.txt", "five") + SlotText("b.txt", "1") + "b",
                    "Entpacken von 2 Dateien wird vorbereitet\n"
                    "Die Paketdatei enth\xE4lt eine ung\xFCltige Gr\xF6\xDF" "e f\xFCr {1}docs\\a.txt; das Entpacken "
                    "endet nach 0 von 2 Dateien\n",
                    "2 of the files in the pack were not written whole; the first is {1}docs\\a.txt"}),
    [](const ::testing::TestParamInfo<DamagedCase>& param) { return std::string(param.param.label); });

} // namespace
