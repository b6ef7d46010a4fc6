// The wide twins and the extended unpack calls through the real DLL, called by the host
// program with its command line in UTF-16, whose standard output the test reads through a
// pipe and whose windows it logs from the start: one pack gives the same files and lines
// through every family, paths beyond the ANSI code page work, the strict result, /folders,
// /silent, options and missing arguments.
#include "child_process.h"
#include "scratch_folder.h"
#include "test_pack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Tree = std::map<std::wstring, std::string>;

// A character that the ANSI code page cannot hold (checked by each test that uses it).
const wchar_t kOmega = L'\u03A9';
const wchar_t kNonAnsiFolder[] = L"Instal\u0142 \u03A9";

// "é" in the Western code page: a name beyond ASCII that every family reads in the ANSI
// code page, so the file gets the name that code page gives the byte.
const char kAccentedName[] = "caf\xE9.txt";

const std::vector<PackMember> kFamilyPack = {
    {"readme.txt", "Read me now."},
    {kAccentedName, "coffee"},
    {"setup.ini", "[ok]\n"},
};

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// What the host prints after the DLL's own lines.
std::string ResultLines(const char* exportName, int result, bool extended, const std::string& errorText = "")
{
    return Crlf(std::string(exportName) + " result: " + std::to_string(result) + "\n" +
                (extended ? "error text: " + errorText + "\n" : ""));
}

// The last `length` bytes of the output: what the host printed after the DLL's lines.
std::string Tail(const std::string& output, std::size_t length)
{
    return output.size() < length ? output : output.substr(output.size() - length);
}

// The unpack commands of the host, by family.
struct Family {
    const char* command;
    const char* exportName;
    bool extended;
    bool wide;
};
const Family kUnpack = {"unpack", "Unpack", false, false};
const Family kUnpackW = {"unpack-w", "UnpackW", false, true};
const Family kMultipaths = {"multipaths", "UnpackMultipaths", false, false};
const Family kMultipathsW = {"multipaths-w", "UnpackMultipathsW", false, true};
const Family kUnpackExW = {"unpack-ex-w", "UnpackExW", true, true};
const Family kUnpackExA = {"unpack-ex-a", "UnpackExA", true, false};

// Runs one unpack export in the host: the 8-bit ones get the paths in the ANSI code page.
// `otherPrefix` null: the one-prefix form (for the extended calls, a null otherPrefix).
ChildRun RunUnpack(const Family& family, const std::wstring& pack, const std::wstring& firstPrefix,
                   const std::wstring* otherPrefix, const std::wstring& options = L"")
{
    std::vector<std::wstring> arguments = {WideFromAnsi(family.command), pack, firstPrefix};
    if (otherPrefix != nullptr) {
        arguments.push_back(*otherPrefix);
    } else if (family.extended) {
        arguments.push_back(L"-null-");
    }
    if (family.extended) {
        arguments.push_back(options);
    }
    return RunChild("ih_host.exe", arguments);
}

// ---- One pack, every family ------------------------------------------------------------

struct FamilyCase {
    const char* label;
    Family family;
    bool twoPrefixes;
    bool nonAnsiFolders; // the destination folders' names hold characters beyond the ANSI code page
};

void PrintTo(const FamilyCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackFamilies : public ::testing::TestWithParam<FamilyCase> {};

// The lines are those of Unpack (one prefix, a blank before "OK") or of UnpackMultipaths
// (none), the extended calls' with the blank for one prefix or two, each path in the ANSI
// code page and '?' for what it cannot show; the files get their real names, and nothing
// lands anywhere else.
TEST_P(UnpackFamilies, SamePackGivesTheSameFilesAndLines)
{
    const FamilyCase& c = GetParam();
    ASSERT_TRUE(OutsideAnsiCodePage(kOmega)) << "the ANSI code page holds the test's character";
    CScratchFolder scratch;
    const std::wstring root = scratch.WidePrefix();
    const std::wstring pack = root + L"family.pak";
    WriteWholeFile(scratch.Path("family.pak"), BuildPack(kFamilyPack));
    const std::wstring suffix = c.nonAnsiFolders ? std::wstring(L" ") + kNonAnsiFolder : L"";
    const std::wstring first = L"first" + suffix + L"\\";
    const std::wstring other = L"other" + suffix + L"\\";
    ASSERT_TRUE(MakeFolder(root + first));
    ASSERT_TRUE(MakeFolder(root + other));

    const std::wstring otherPrefix = root + other;
    ChildRun run = RunUnpack(c.family, pack, root + first, c.twoPrefixes ? &otherPrefix : nullptr);

    const std::string shownFirst = AnsiFromWide(root + first);
    const std::string shownOther = c.twoPrefixes ? AnsiFromWide(otherPrefix) : shownFirst;
    const std::string outcome = c.twoPrefixes && !c.family.extended ? ")OK" : ") OK";
    EXPECT_EQ(run.output, Crlf("Preparing to unpack 3 files\n"
                               "Unpacking " + shownFirst + "readme.txt (12 bytes" + outcome + ", written=12 bytes\n"
                               "Unpacking " + shownOther + kAccentedName + " (6 bytes" + outcome + ", written=6 bytes\n"
                               "Unpacking " + shownOther + "setup.ini (5 bytes" + outcome + ", written=5 bytes\n") +
                              ResultLines(c.family.exportName, 1, c.family.extended));
    if (c.nonAnsiFolders) {
        EXPECT_NE(shownFirst.find('?'), std::string::npos) << shownFirst;
    }

    const std::wstring accented = WideFromAnsi(kAccentedName);
    Tree expected = {
        {L"family.pak", BuildPack(kFamilyPack)}, {first, ""}, {other, ""}, {first + L"readme.txt", "Read me now."}};
    const std::wstring& rest = c.twoPrefixes ? other : first;
    expected[rest + accented] = "coffee";
    expected[rest + L"setup.ini"] = "[ok]\n";
    EXPECT_EQ(TreeBelow(root), expected);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(run.windows.empty()) << DescribeWindows(run.windows);
}

INSTANTIATE_TEST_SUITE_P(
    Families, UnpackFamilies,
    ::testing::Values(FamilyCase{"Unpack", kUnpack, false, false}, FamilyCase{"UnpackW", kUnpackW, false, false},
                      FamilyCase{"UnpackExW", kUnpackExW, false, false},
                      FamilyCase{"UnpackExA", kUnpackExA, false, false},
                      FamilyCase{"UnpackMultipaths", kMultipaths, true, false},
                      FamilyCase{"UnpackMultipathsW", kMultipathsW, true, false},
                      FamilyCase{"UnpackExWTwoPrefixes", kUnpackExW, true, false},
                      FamilyCase{"UnpackExATwoPrefixes", kUnpackExA, true, false},
                      FamilyCase{"UnpackWBeyondAnsi", kUnpackW, false, true},
                      FamilyCase{"UnpackExWBeyondAnsi", kUnpackExW, false, true},
                      FamilyCase{"UnpackMultipathsWBeyondAnsi", kMultipathsW, true, true},
                      FamilyCase{"UnpackExWTwoPrefixesBeyondAnsi", kUnpackExW, true, true}),
    [](const ::testing::TestParamInfo<FamilyCase>& param) { return std::string(param.param.label); });

// ---- The strict result ----------------------------------------------------------------

struct StrictCase {
    const char* label;
    std::string pack;        // bytes of the pack; empty: no pack file at all
    int unpackResult;        // what Unpack answers for it
    int strictResult;        // what UnpackEx answers
    std::string errorText;   // {PACK} and {PREFIX} stand for the paths
    Tree written;            // below the prefix
};

void PrintTo(const StrictCase& c, std::ostream* out)
{
    *out << c.label;
}

std::string WithoutLastBytes(std::string bytes, std::size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

std::string SlotText(const std::string& name, const std::string& size)
{
    std::string slot = name;
    slot.resize(100, ' ');
    slot += size;
    slot.resize(120, ' ');
    return slot;
}

class StrictUnpack : public ::testing::TestWithParam<StrictCase> {};

// UnpackEx answers 1 only when the pack was opened and every member was written whole, and
// its error text says what went wrong; its lines are those of Unpack, whose result stays 1.
TEST_P(StrictUnpack, AnswersOneOnlyForACompleteUnpack)
{
    const StrictCase& c = GetParam();
    for (const Family& family : {kUnpackExW, kUnpackExA}) {
        CScratchFolder scratch;
        const std::string pack = scratch.Path("strict.pak");
        if (!c.pack.empty()) {
            WriteWholeFile(pack, c.pack);
        }
        CScratchFolder lax;
        CScratchFolder strict;

        ChildRun unpack = RunUnpack(kUnpack, WideFromAnsi(pack), lax.WidePrefix(), nullptr);
        ChildRun unpackEx = RunUnpack(family, WideFromAnsi(pack), strict.WidePrefix(), nullptr);

        // The same lines, whatever the result says.
        const std::string laxEnd = ResultLines("Unpack", c.unpackResult, false);
        const std::string laxOutput = ReplaceAll(unpack.output, lax.Prefix(), "{PREFIX}");
        ASSERT_EQ(Tail(laxOutput, laxEnd.size()), laxEnd);
        const std::string lines = laxOutput.substr(0, laxOutput.size() - laxEnd.size());
        EXPECT_EQ(ReplaceAll(unpackEx.output, strict.Prefix(), "{PREFIX}"),
                  lines + ResultLines(family.exportName, c.strictResult, true, ReplaceAll(c.errorText, "{PACK}", pack)))
            << family.exportName;
        EXPECT_EQ(TreeBelow(strict.WidePrefix()), c.written) << family.exportName;
        EXPECT_TRUE(unpackEx.boxes.empty()) << family.exportName;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packs, StrictUnpack,
    ::testing::Values(
        StrictCase{"EveryMemberWritten", BuildPack({{"a.txt", "first"}, {"b.txt", "second"}}), 1, 1, "",
                   {{L"a.txt", "first"}, {L"b.txt", "second"}}},
        StrictCase{"NoMembers", BuildPack({}), 1, 1, "", {}},
        StrictCase{"OneMemberCannotBeCreated",
                   BuildPack({{"a.txt", "first"}, {"missing\\b.txt", "second"}, {"c.txt", "third"}}), 1, 0,
                   "1 of the files in the pack were not written whole; the first is {PREFIX}missing\\b.txt",
                   {{L"a.txt", "first"}, {L"c.txt", "third"}}},
        StrictCase{"OneMemberCutShort", WithoutLastBytes(BuildPack({{"a.txt", "first"}, {"b.txt", "second"}}), 2), 1,
                   0, "1 of the files in the pack were not written whole; the first is {PREFIX}b.txt",
                   {{L"a.txt", "first"}, {L"b.txt", "seco"}}},
        StrictCase{"TableEndsEarly", BuildPack({{"a.txt", ""}}).replace(0, 1, "3"), 1, 0,
                   "The pack file {PACK} is damaged: 2 of its files could not be unpacked", {{L"a.txt", ""}}},
        StrictCase{"SizeIsNoNumber",
                   BuildPack({}).replace(0, 1, "2") + SlotText("a.txt", "five") + SlotText("b.txt", "1") + "firstb",
                   1, 0, "2 of the files in the pack were not written whole; the first is {PREFIX}a.txt", {}},
        StrictCase{"CountIsNoNumber", std::string(120, ' ').replace(0, 3, "abc"), 1, 0,
                   "The pack file {PACK} is damaged: 0 of its files could not be unpacked", {}},
        StrictCase{"CountIsNegative", BuildPack({}).replace(0, 2, "-5"), 1, 0,
                   "The pack file {PACK} is damaged: 0 of its files could not be unpacked", {}},
        StrictCase{"PackMissing", "", 0, 0, "The pack file {PACK} cannot be opened for reading", {}}),
    [](const ::testing::TestParamInfo<StrictCase>& param) { return std::string(param.param.label); });

// ---- /folders -------------------------------------------------------------------------

// Names with subfolders, and names that the member-name check refuses: a refused name gets
// no folder either, neither below the prefix nor above it nor anywhere else.
const std::vector<PackMember> kFolderPack = {
    {"sub\\dir\\deep.txt", "deep"},
    {"top.txt", "top"},
    {"sub2/dir2/forward.txt", "forward"},
    {"made\\..\\up.txt", "dots"},
    {"out\\..\\..\\escape-ihtest\\f.txt", "escape"},
    {"\\rooted-ihtest\\f.txt", "rooted"},
    {"C:drive-ihtest\\f.txt", "drive"},
    {"dev\\con\\f.txt", "device"},
};

struct FolderCase {
    const char* label;
    Family family;
    const wchar_t* options;
    bool nonAnsiPrefix;
    int result;
    std::string errorText; // {PREFIX} stands for the prefix
    Tree written;
};

void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.label;
}

const Tree kFoldersMade = {
    {L"sub\\", ""},        {L"sub\\dir\\", ""},   {L"sub\\dir\\deep.txt", "deep"},      {L"top.txt", "top"},
    {L"sub2\\", ""}, {L"sub2\\dir2\\", ""}, {L"sub2\\dir2\\forward.txt", "forward"},
};
const char kFoldersMadeText[] =
    "5 of the files in the pack were not written whole; the first is {PREFIX}made\\..\\up.txt";

class UnpackFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UnpackFolders, CreatesFoldersBelowThePrefixOnlyForAcceptedNames)
{
    const FolderCase& c = GetParam();
    ASSERT_TRUE(OutsideAnsiCodePage(kOmega));
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("folders.pak"), BuildPack(kFolderPack));
    const std::wstring prefix = scratch.WidePrefix() + (c.nonAnsiPrefix ? kNonAnsiFolder : L"plain") + L"\\";
    ASSERT_TRUE(MakeFolder(prefix));

    ChildRun run = RunUnpack(c.family, scratch.WidePrefix() + L"folders.pak", prefix, nullptr, c.options);

    const std::string text = ReplaceAll(c.errorText, "{PREFIX}", Utf8FromWide(prefix));
    const std::string end = ResultLines(c.family.exportName, c.result, true, text);
    EXPECT_EQ(Tail(run.output, end.size()), end);
    EXPECT_EQ(TreeBelow(prefix), c.written);
    // Nothing beside the prefix, above it, or at the root of the drive.
    EXPECT_EQ(TreeBelow(scratch.WidePrefix()).size(), c.written.size() + 2);
    EXPECT_FALSE(PathExists(scratch.WidePrefix() + L"escape-ihtest"));
    EXPECT_FALSE(PathExists(L"\\rooted-ihtest"));
    EXPECT_FALSE(PathExists(L"C:\\rooted-ihtest"));
    EXPECT_FALSE(PathExists(L"C:drive-ihtest"));
}

INSTANTIATE_TEST_SUITE_P(
    Options, UnpackFolders,
    ::testing::Values(
        FolderCase{"ExWFolders", kUnpackExW, L"/folders", false, 0, kFoldersMadeText, kFoldersMade},
        FolderCase{"ExAFolders", kUnpackExA, L"/folders", false, 0, kFoldersMadeText, kFoldersMade},
        FolderCase{"ExWFoldersBeyondAnsi", kUnpackExW, L"/FOLDERS", true, 0, kFoldersMadeText, kFoldersMade},
        FolderCase{"ExWWithoutFolders", kUnpackExW, L"", false, 0,
                   "7 of the files in the pack were not written whole; the first is {PREFIX}sub\\dir\\deep.txt",
                   {{L"top.txt", "top"}}}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.label); });

// /folders also makes the prefix's own missing folders (every folder before its last
// separator, a part of a file name behind it stays a part of the name); without it a
// missing prefix folder is the member's failure and nothing is made.
struct PrefixFolderCase {
    const char* label;
    Family family;
    const wchar_t* options;
    const wchar_t* prefixTail;  // below the scratch folder
    int result;
    Tree written;               // below the scratch folder, the pack left out
};

void PrintTo(const PrefixFolderCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackFoldersPrefixMade : public ::testing::TestWithParam<PrefixFolderCase> {};

TEST_P(UnpackFoldersPrefixMade, MissingPrefixFoldersOnlyWithFolders)
{
    const PrefixFolderCase& c = GetParam();
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("one.pak"), BuildPack({{"sub\\f.txt", "f"}}));
    const std::wstring prefix = scratch.WidePrefix() + c.prefixTail;

    ChildRun run = RunUnpack(c.family, scratch.WidePrefix() + L"one.pak", prefix, nullptr, c.options);

    const std::string end =
        c.result == 1 ? ResultLines(c.family.exportName, 1, true)
                      : ResultLines(c.family.exportName, 0, true,
                                    "1 of the files in the pack were not written whole; the first is " +
                                        Utf8FromWide(prefix) + "sub\\f.txt");
    EXPECT_EQ(Tail(run.output, end.size()), end);
    Tree tree = TreeBelow(scratch.WidePrefix());
    tree.erase(L"one.pak");
    EXPECT_EQ(tree, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, UnpackFoldersPrefixMade,
    ::testing::Values(
        PrefixFolderCase{"ExWMakesThem", kUnpackExW, L"/folders", L"absent\\deeper\\", 1,
                         {{L"absent\\", ""}, {L"absent\\deeper\\", ""}, {L"absent\\deeper\\sub\\", ""},
                          {L"absent\\deeper\\sub\\f.txt", "f"}}},
        PrefixFolderCase{"ExAMakesThemNotTheNamePart", kUnpackExA, L"/folders", L"absent/pre-", 1,
                         {{L"absent\\", ""}, {L"absent\\pre-sub\\", ""}, {L"absent\\pre-sub\\f.txt", "f"}}},
        PrefixFolderCase{"WithoutFoldersNothingIsMade", kUnpackExW, L"", L"absent\\", 0, {}}),
    [](const ::testing::TestParamInfo<PrefixFolderCase>& param) { return std::string(param.param.label); });

// A pack whose every name is accepted: with /folders the strict result is 1.
TEST(UnpackFoldersPrefix, EveryNameAcceptedGivesACompleteUnpack)
{
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("good.pak"), BuildPack({{"a\\b\\c.txt", "c"}, {"a\\d.txt", "d"}, {"e.txt", "e"}}));
    const std::wstring prefix = scratch.WidePrefix() + L"out\\";
    ASSERT_TRUE(MakeFolder(prefix));

    ChildRun run = RunUnpack(kUnpackExA, scratch.WidePrefix() + L"good.pak", prefix, nullptr, L"/folders");

    const std::string end = ResultLines("UnpackExA", 1, true);
    EXPECT_EQ(Tail(run.output, end.size()), end);
    EXPECT_EQ(TreeBelow(prefix), (Tree{{L"a\\", ""}, {L"a\\b\\", ""}, {L"a\\b\\c.txt", "c"}, {L"a\\d.txt", "d"},
                                       {L"e.txt", "e"}}));
}

// ---- /silent --------------------------------------------------------------------------

class UnpackSilent : public ::testing::TestWithParam<bool> {};

// Without /silent the two-prefix form shows the "Setup" box for a member that cannot be
// written, as UnpackMultipaths does, and the log sees it: the log is looking; its lines
// keep the blank before the outcome. With /silent
// the process makes no window of any kind; the lines are the same. The wide call's second
// prefix is beyond the ANSI code page: its lines show '?', its box and error text the real
// name.
TEST_P(UnpackSilent, MemberThatCannotBeWrittenShowsNoWindow)
{
    const bool silent = GetParam();
    ASSERT_TRUE(OutsideAnsiCodePage(kOmega));
    for (const Family& family : {kUnpackExW, kUnpackExA}) {
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path("three.pak"),
                       BuildPack({{"a.txt", "first"}, {"missing\\b.txt", "second"}, {"c.txt", "third"}}));
        CScratchFolder first;
        const std::wstring otherPrefix = scratch.WidePrefix() + (family.wide ? kNonAnsiFolder : L"plain") + L"\\";
        ASSERT_TRUE(MakeFolder(otherPrefix));
        const std::wstring blocked = otherPrefix + L"missing\\b.txt";

        ChildRun run = RunUnpack(family, scratch.WidePrefix() + L"three.pak", first.WidePrefix(), &otherPrefix,
                                 silent ? L"/silent" : L"");

        const std::string shownBlocked = AnsiFromWide(blocked);
        EXPECT_EQ(run.output,
                  Crlf("Preparing to unpack 3 files\n"
                       "Unpacking " + first.Path("a.txt") + " (5 bytes) OK, written=5 bytes\n"
                       "Unpacking " + shownBlocked + " (6 bytes) Cannot open " + shownBlocked + "\n"
                       "Unpacking " + AnsiFromWide(otherPrefix) + "c.txt (5 bytes) OK, written=5 bytes\n") +
                      ResultLines(family.exportName, 0, true,
                                  "1 of the files in the pack were not written whole; the first is " +
                                      Utf8FromWide(blocked)))
            << family.exportName;
        EXPECT_EQ(ReadWholeFile(otherPrefix + L"c.txt"), "third");
        if (silent) {
            EXPECT_TRUE(run.boxes.empty()) << family.exportName;
            EXPECT_TRUE(run.windows.empty()) << family.exportName << ": " << DescribeWindows(run.windows);
        } else {
            ASSERT_EQ(run.boxes.size(), 1u) << family.exportName;
            EXPECT_EQ(run.boxes[0].caption, "Setup");
            EXPECT_EQ(run.boxes[0].text, "Cannot write file: " + Utf8FromWide(blocked) +
                                             ".  Please quit all applications and rerun this installation.");
            EXPECT_FALSE(run.windows.empty()) << family.exportName << ": the window log saw no box";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, UnpackSilent, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Silent") : std::string("NotSilent");
                         });

// The box of the extended calls names the path with backslashes only, however the name
// spells its separators; UnpackMultipaths keeps the path exactly as it built it.
TEST(UnpackBoxPath, ExtendedCallsNameThePathWithOneSeparator)
{
    const struct {
        Family family;
        const char* shownName;
    } cases[] = {{kUnpackExW, "missing\\deep\\b.txt"}, {kUnpackExA, "missing\\deep\\b.txt"},
                 {kMultipaths, "missing/deep\\b.txt"}};
    for (const auto& c : cases) {
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path("two.pak"), BuildPack({{"a.txt", "first"}, {"missing/deep\\b.txt", "second"}}));
        const std::wstring otherPrefix = scratch.WidePrefix();

        ChildRun run = RunUnpack(c.family, scratch.WidePrefix() + L"two.pak", scratch.WidePrefix(), &otherPrefix);

        ASSERT_EQ(run.boxes.size(), 1u) << c.family.exportName;
        EXPECT_EQ(run.boxes[0].text, "Cannot write file: " + scratch.Prefix() + c.shownName +
                                         ".  Please quit all applications and rerun this installation.")
            << c.family.exportName;
    }
}

// An extended unpack reads the pack only, so a pack on read-only media (here: a file with
// the read-only attribute) unpacks; Unpack keeps its rule and answers 0 for it.
TEST(UnpackReadOnlyPack, ExtendedCallsUnpackItThePlainOnesRefuseIt)
{
    for (const Family& family : {kUnpackExW, kUnpackExA, kUnpack, kUnpackW}) {
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path("ro.pak"), BuildPack({{"a.txt", "first"}}));
        const std::wstring pack = scratch.WidePrefix() + L"ro.pak";
        ASSERT_TRUE(::SetFileAttributesW(pack.c_str(), FILE_ATTRIBUTE_READONLY));
        const std::wstring prefix = scratch.WidePrefix() + L"out\\";
        ASSERT_TRUE(MakeFolder(prefix));

        ChildRun run = RunUnpack(family, pack, prefix, nullptr);

        ::SetFileAttributesW(pack.c_str(), FILE_ATTRIBUTE_NORMAL);
        const int expected = family.extended ? 1 : 0;
        const std::string end = ResultLines(family.exportName, expected, family.extended);
        EXPECT_EQ(Tail(run.output, end.size()), end) << family.exportName;
        EXPECT_EQ(TreeBelow(prefix), (family.extended ? Tree{{L"a.txt", "first"}} : Tree{})) << family.exportName;
    }
}

// ---- Options and arguments that stop the call ------------------------------------------

struct RefusalCase {
    const char* label;
    Family family;
    std::vector<std::wstring> strings; // after the command; {PACK} and {PREFIX} are put in
    std::string errorText;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The call fails at once: no line, no file, no window, and a text that names the word or
// the argument. The wide twins have no error text; they give the failure result.
TEST_P(UnpackRefusal, FailsAtOnceAndNamesWhy)
{
    const RefusalCase& c = GetParam();
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("a.pak"), BuildPack({{"a.txt", "first"}}));
    std::vector<std::wstring> arguments = {WideFromAnsi(c.family.command)};
    for (const std::wstring& text : c.strings) {
        std::wstring argument = text;
        if (argument == L"{PACK}") {
            argument = scratch.WidePrefix() + L"a.pak";
        } else if (argument == L"{PREFIX}") {
            argument = scratch.WidePrefix();
        }
        arguments.push_back(argument);
    }

    ChildRun run = RunChild("ih_host.exe", arguments);

    EXPECT_EQ(run.output, ResultLines(c.family.exportName, 0, c.family.extended, c.errorText));
    EXPECT_FALSE(FileExists(scratch.Path("a.txt")));
    EXPECT_TRUE(run.windows.empty()) << DescribeWindows(run.windows);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UnpackRefusal,
    ::testing::Values(
        RefusalCase{"UnknownOption", kUnpackExW, {L"{PACK}", L"{PREFIX}", L"-null-", L"/quiet"},
                    "Unknown option: /quiet"},
        RefusalCase{"OptionOfTheDownload", kUnpackExA, {L"{PACK}", L"{PREFIX}", L"-null-", L"/folders /timeout=5"},
                    "Unknown option: /timeout=5"},
        RefusalCase{"NoSlash", kUnpackExW, {L"{PACK}", L"{PREFIX}", L"{PREFIX}", L"silent"},
                    "Unknown option: silent"},
        RefusalCase{"BeyondAnsi", kUnpackExW, {L"{PACK}", L"{PREFIX}", L"-null-", L"/\u03A9"},
                    "Unknown option: /\xCE\xA9"},
        RefusalCase{"OptionTwice", kUnpackExW, {L"{PACK}", L"{PREFIX}", L"-null-", L"/folders /silent /FOLDERS"},
                    "The option /FOLDERS is given twice"},
        RefusalCase{"FlagWithValue", kUnpackExA, {L"{PACK}", L"{PREFIX}", L"-null-", L"/silent=yes"},
                    "The option /silent=yes has a value that it does not take"},
        RefusalCase{"NullPackExW", kUnpackExW, {L"-null-", L"{PREFIX}", L"-null-", L""},
                    "The argument packPath is missing (a null pointer)"},
        RefusalCase{"NullPrefixExW", kUnpackExW, {L"{PACK}", L"-null-", L"{PREFIX}", L"/silent"},
                    "The argument firstPrefix is missing (a null pointer)"},
        RefusalCase{"NullPackExA", kUnpackExA, {L"-null-", L"{PREFIX}", L"-null-", L"-null-"},
                    "The argument packPath is missing (a null pointer)"},
        RefusalCase{"NullPrefixExA", kUnpackExA, {L"{PACK}", L"-null-", L"-null-", L""},
                    "The argument firstPrefix is missing (a null pointer)"},
        RefusalCase{"NullPackW", kUnpackW, {L"-null-", L"{PREFIX}"}, ""},
        RefusalCase{"NullPrefixW", kUnpackW, {L"{PACK}", L"-null-"}, ""},
        RefusalCase{"NullOtherPrefixMultipathsW", kMultipathsW, {L"{PACK}", L"{PREFIX}", L"-null-"}, ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.label); });

} // namespace
