// The two unpack operations end to end, through the unpack core as the exports call it
// (Unpack's settings, or UnpackMultipaths' with its box) with the C library's file
// operations: pack files on disk, the exact lines they print, the files they make, and
// what they refuse.
#include "pack_format.h"
#include "stdio_unpack_files.h"
#include "unpack_core.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using namespace unpack_test;

// Replaces every '@' of `text` by `prefix`, so expected lines read like the output.
std::string Expand(const std::string& text, const std::string& prefix)
{
    std::string expanded;
    for (const char c : text) {
        if (c == '@') {
            expanded += prefix;
        } else {
            expanded += c;
        }
    }
    return expanded;
}

// A scratch directory holding the pack file and, beside it, the destination directory.
class UnpackFixture : public testing::Test {
protected:
    UnpackFixture()
    {
        fs::create_directory(m_scratch.path() / "dest");
        m_packPath = (m_scratch.path() / "pack.pak").string();
        m_prefix = (m_scratch.path() / "dest").string() + "/";
    }

    void WritePack(const std::string& bytes) { WriteFile(m_packPath, bytes); }

    // What the destination holds: relative path to content, directories without content.
    std::map<std::string, std::string> DestinationFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& entry : ListTree(m_scratch.path() / "dest")) {
            files[entry] = entry.back() == '/' ? "" : ReadFile(m_scratch.path() / "dest" / entry);
        }
        return files;
    }

    CScratchDir m_scratch;
    std::string m_packPath;
    std::string m_prefix;
};

const std::vector<Member> kWorkedExample = {{"readme.txt", "Hello world\n"}, {"setup.ini", "[a]\r\n"}};

TEST_F(UnpackFixture, UnpacksTheWorkedExample)
{
    WritePack(BuildPack(kWorkedExample));
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 2 files\n"
                                    "Unpacking @readme.txt (12 bytes) OK, written=12 bytes\n"
                                    "Unpacking @setup.ini (5 bytes) OK, written=5 bytes\n",
                                    m_prefix));
    EXPECT_EQ(DestinationFiles(),
              (std::map<std::string, std::string>{{"readme.txt", "Hello world\n"}, {"setup.ini", "[a]\r\n"}}));
}

TEST_F(UnpackFixture, UnpacksTheWorkedExampleToTwoPrefixes)
{
    fs::create_directory(m_scratch.path() / "dest" / "first");
    fs::create_directory(m_scratch.path() / "dest" / "other");
    WritePack(BuildPack(kWorkedExample));
    const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, m_prefix + "first/", m_prefix + "other/");
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 2 files\n"
                                    "Unpacking @first/readme.txt (12 bytes)OK, written=12 bytes\n"
                                    "Unpacking @other/setup.ini (5 bytes)OK, written=5 bytes\n",
                                    m_prefix));
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(DestinationFiles(), (std::map<std::string, std::string>{{"first/", ""},
                                                                      {"first/readme.txt", "Hello world\n"},
                                                                      {"other/", ""},
                                                                      {"other/setup.ini", "[a]\r\n"}}));
}

// One pack file, the lines Unpack prints for it ('@' stands for the prefix) and the files
// that the destination holds afterwards.
struct PackCase {
    const char* label;
    std::string pack;
    std::string lines;
    std::map<std::string, std::string> files;
};

void PrintTo(const PackCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackPackTest : public UnpackFixture, public testing::WithParamInterface<PackCase> {};

TEST_P(UnpackPackTest, PrintsTheLinesAndWritesTheFiles)
{
    const PackCase& c = GetParam();
    WritePack(c.pack);
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.lines, Expand(c.lines, m_prefix));
    EXPECT_EQ(DestinationFiles(), c.files);
}

const std::string kName99(99, 'n');
const std::string kName100(100, 'n');

INSTANTIATE_TEST_SUITE_P(
    WellFormed, UnpackPackTest,
    testing::Values(
        PackCase{"CountZero", HeaderSlot("0"), "Preparing to unpack 0 files\n", {}},
        PackCase{"CountZeroHeaderCutShort", "0", "Preparing to unpack 0 files\n", {}},
        PackCase{"SizeZero",
                 BuildPack({{"empty.txt", ""}, {"b.txt", "xyz"}}),
                 "Preparing to unpack 2 files\n"
                 "Unpacking @empty.txt (0 bytes) OK, written=0 bytes\n"
                 "Unpacking @b.txt (3 bytes) OK, written=3 bytes\n",
                 {{"empty.txt", ""}, {"b.txt", "xyz"}}},
        PackCase{"NinetyNineByteName",
                 BuildPack({{kName99, "ninety-nine"}, {"b.txt", "b"}}),
                 "Preparing to unpack 2 files\n"
                 "Unpacking @" + kName99 + " (11 bytes) OK, written=11 bytes\n"
                 "Unpacking @b.txt (1 bytes) OK, written=1 bytes\n",
                 {{kName99, "ninety-nine"}, {"b.txt", "b"}}},
        PackCase{"LeadingBlanks",
                 HeaderSlot("   2") + EntrySlot("  a.txt", "    4") + EntrySlot("\t b.txt", " 2") + "AAAABB",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @a.txt (4 bytes) OK, written=4 bytes\n"
                 "Unpacking @b.txt (2 bytes) OK, written=2 bytes\n",
                 {{"a.txt", "AAAA"}, {"b.txt", "BB"}}},
        PackCase{"BytesBehindTheDataAreaIgnored",
                 BuildPack({{"a.txt", "abc"}}) + "trailing bytes",
                 "Preparing to unpack 1 files\n"
                 "Unpacking @a.txt (3 bytes) OK, written=3 bytes\n",
                 {{"a.txt", "abc"}}},
        PackCase{"EveryByteValue",
                 BuildPack({{"all.bin", PatternBytes(0, 0) + [] {
                                 std::string all;
                                 for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
                                 return all;
                             }()}}),
                 "Preparing to unpack 1 files\n"
                 "Unpacking @all.bin (256 bytes) OK, written=256 bytes\n",
                 {{"all.bin", [] {
                       std::string all;
                       for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
                       return all;
                   }()}}},
        PackCase{"MemberLargerThanTheStreamBuffers",
                 BuildPack({{"big.bin", PatternBytes(300 * 1024 + 3, 1)}, {"after.txt", "after"}}),
                 "Preparing to unpack 2 files\n"
                 "Unpacking @big.bin (307203 bytes) OK, written=307203 bytes\n"
                 "Unpacking @after.txt (5 bytes) OK, written=5 bytes\n",
                 {{"big.bin", PatternBytes(300 * 1024 + 3, 1)}, {"after.txt", "after"}}}),
    unpack_test::CaseLabel());

INSTANTIATE_TEST_SUITE_P(
    Damaged, UnpackPackTest,
    testing::Values(
        PackCase{"ShortDataArea",
                 HeaderSlot("3") + EntrySlot("a.txt", "5") + EntrySlot("b.txt", "5") + EntrySlot("c.txt", "4") +
                     "AAAAABB",
                 "Preparing to unpack 3 files\n"
                 "Unpacking @a.txt (5 bytes) OK, written=5 bytes\n"
                 "Unpacking @b.txt (5 bytes) OK, written=2 bytes\n"
                 "Unpacking @c.txt (4 bytes) OK, written=0 bytes\n",
                 {{"a.txt", "AAAAA"}, {"b.txt", "BB"}, {"c.txt", ""}}},
        PackCase{"MemberOneOfThreeNotCreatable",
                 BuildPack({{"a.txt", "first"}, {"missing/b.txt", "second"}, {"c.txt", "third"}}),
                 "Preparing to unpack 3 files\n"
                 "Unpacking @a.txt (5 bytes) OK, written=5 bytes\n"
                 "Unpacking @missing/b.txt (6 bytes) Cannot open @missing/b.txt\n"
                 "Unpacking @c.txt (5 bytes) OK, written=5 bytes\n",
                 {{"a.txt", "first"}, {"c.txt", "third"}}},
        PackCase{"CountNegative",
                 HeaderSlot("-2") + EntrySlot("a.txt", "1") + "A",
                 "Preparing to unpack -2 files\n", {}},
        PackCase{"CountWithoutDigits",
                 HeaderSlot("two") + EntrySlot("a.txt", "1") + "A",
                 "Preparing to unpack 0 files\nPack file has no readable file count\n", {}},
        PackCase{"CountTooLarge",
                 HeaderSlot("99999999999") + EntrySlot("a.txt", "1") + "A",
                 "Preparing to unpack 0 files\nPack file has no readable file count\n", {}},
        PackCase{"EmptyFile", "", "Preparing to unpack 0 files\nPack file has no readable file count\n", {}},
        PackCase{"HugeCountInASmallFile",
                 HeaderSlot("2000000000") + std::string(80, 'x'),
                 "Preparing to unpack 2000000000 files\n"
                 "Pack file ends after 0 of 2000000000 files\n",
                 {}},
        PackCase{"CountLargerThanTheSlotsPresent",
                 HeaderSlot("3") + EntrySlot("a.txt", "2") + EntrySlot("b.txt", "2"),
                 "Preparing to unpack 3 files\n"
                 "Unpacking @a.txt (2 bytes) OK, written=0 bytes\n"
                 "Unpacking @b.txt (2 bytes) OK, written=0 bytes\n"
                 "Pack file ends after 2 of 3 files\n",
                 {{"a.txt", ""}, {"b.txt", ""}}},
        PackCase{"SizeWithoutDigits",
                 HeaderSlot("3") + EntrySlot("a.txt", "2") + EntrySlot("b.txt", "x") + EntrySlot("c.txt", "2") +
                     "AABBCC",
                 "Preparing to unpack 3 files\n"
                 "Unpacking @a.txt (2 bytes) OK, written=2 bytes\n"
                 "Pack file has a bad size for @b.txt; unpacking stops after 1 of 3 files\n",
                 {{"a.txt", "AA"}}},
        PackCase{"SizeBlank",
                 HeaderSlot("2") + EntrySlot("a.txt", "") + EntrySlot("b.txt", "2") + "BB",
                 "Preparing to unpack 2 files\n"
                 "Pack file has a bad size for @a.txt; unpacking stops after 0 of 2 files\n",
                 {}},
        PackCase{"SizeTooLarge",
                 HeaderSlot("2") + EntrySlot("a.txt", "2") + EntrySlot("b.txt", "4294967298") + "AABB",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @a.txt (2 bytes) OK, written=2 bytes\n"
                 "Pack file has a bad size for @b.txt; unpacking stops after 1 of 2 files\n",
                 {{"a.txt", "AA"}}},
        PackCase{"SizeNegative",
                 HeaderSlot("3") + EntrySlot("a.txt", "2") + EntrySlot("b.txt", "-2") + EntrySlot("c.txt", "2") +
                     "AACC",
                 "Preparing to unpack 3 files\n"
                 "Unpacking @a.txt (2 bytes) OK, written=2 bytes\n"
                 "Pack file has a bad size for @b.txt; unpacking stops after 1 of 3 files\n",
                 {{"a.txt", "AA"}}},
        PackCase{"SizeLargerThanTheFile",
                 HeaderSlot("2") + EntrySlot("a.txt", "2147483647") + EntrySlot("b.txt", "2") + "AAAA",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @a.txt (2147483647 bytes) OK, written=4 bytes\n"
                 "Unpacking @b.txt (2 bytes) OK, written=0 bytes\n",
                 {{"a.txt", "AAAA"}, {"b.txt", ""}}},
        PackCase{"NameNotEndedInItsField",
                 HeaderSlot("2") + kName100 + "3" + std::string(19, ' ') + EntrySlot("b.txt", "2") + "AAABB",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @" + kName100 + " (3 bytes) Cannot open @" + kName100 + "\n"
                 "Unpacking @b.txt (2 bytes) OK, written=2 bytes\n",
                 {{"b.txt", "BB"}}},
        PackCase{"NameFieldBlank",
                 HeaderSlot("2") + EntrySlot("", "3") + EntrySlot("b.txt", "2") + "AAABB",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @ (3 bytes) Cannot open @\n"
                 "Unpacking @b.txt (2 bytes) OK, written=2 bytes\n",
                 {{"b.txt", "BB"}}},
        PackCase{"NamePaddedWithNul",
                 HeaderSlot("2") + "a.txt" + std::string(95, '\0') + "3" + std::string(19, ' ') +
                     EntrySlot("b.txt", "2") + "AAABB",
                 "Preparing to unpack 2 files\n"
                 "Unpacking @a.txt (3 bytes) Cannot open @a.txt\n"
                 "Unpacking @b.txt (2 bytes) OK, written=2 bytes\n",
                 {{"b.txt", "BB"}}}),
    unpack_test::CaseLabel());

// Hostile names, each in front of a good member; nothing may appear anywhere in the scratch
// directory but the good member, even where the file system would allow the hostile path.
struct HostileCase {
    const char* label;
    std::string name;
    std::string shownName;  // as the line shows it (a NUL ends the printed text)
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.label;
}

class HostileNameTest : public testing::TestWithParam<HostileCase> {
protected:
    HostileNameTest()
    {
        // A deep destination with a subdirectory, so that ".." chains would really land
        // inside the scratch directory, where the listing sees them.
        m_dest = m_scratch.path() / "a" / "b" / "dest";
        fs::create_directories(m_dest / "sub");
        m_prefix = m_dest.string() + "/";
        m_packPath = (m_scratch.path() / "pack.pak").string();
    }

    CScratchDir m_scratch;
    fs::path m_dest;
    std::string m_prefix;
    std::string m_packPath;
};

TEST_P(HostileNameTest, IsRefusedLikeAFileThatCannotBeCreated)
{
    const HostileCase& c = GetParam();
    WriteFile(m_packPath, BuildPack({{c.name, "bad"}, {"good.txt", "fine"}}));
    std::set<std::string> expectedTree = ListTree(m_scratch.path());
    expectedTree.insert("a/b/dest/good.txt");

    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 2 files\n"
                                    "Unpacking @" + c.shownName + " (3 bytes) Cannot open @" + c.shownName + "\n"
                                    "Unpacking @good.txt (4 bytes) OK, written=4 bytes\n",
                                    m_prefix));
    EXPECT_EQ(ListTree(m_scratch.path()), expectedTree);
    EXPECT_EQ(ReadFile(m_dest / "good.txt"), "fine");
}

TEST_P(HostileNameTest, ShowsTheSetupBoxInTwoPrefixMode)
{
    const HostileCase& c = GetParam();
    WriteFile(m_packPath, BuildPack({{"good.txt", "fine"}, {c.name, "bad"}}));
    std::set<std::string> expectedTree = ListTree(m_scratch.path());
    expectedTree.insert("a/b/dest/good.txt");

    const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, m_prefix, m_prefix);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 2 files\n"
                                    "Unpacking @good.txt (4 bytes)OK, written=4 bytes\n"
                                    "Unpacking @" + c.shownName + " (3 bytes)Cannot open @" + c.shownName + "\n",
                                    m_prefix));
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0], "Cannot write file: " + m_prefix + c.shownName +
                                    ".  Please quit all applications and rerun this installation.");
    ASSERT_EQ(outcome.boxPaths.size(), 1u);
    EXPECT_EQ(outcome.boxPaths[0], m_prefix + c.shownName);
    EXPECT_EQ(ListTree(m_scratch.path()), expectedTree);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    testing::Values(
        HostileCase{"Parent", "../evil.txt", "../evil.txt"},
        HostileCase{"ParentTwice", "../../evil.txt", "../../evil.txt"},
        HostileCase{"ParentThroughSubdirectory", "sub/../../evil.txt", "sub/../../evil.txt"},
        HostileCase{"ParentBackslash", "..\\evil.txt", "..\\evil.txt"},
        HostileCase{"ParentAlone", "..", ".."},
        HostileCase{"ThreeDots", ".../evil.txt", ".../evil.txt"},
        HostileCase{"CurrentDirectory", "./evil.txt", "./evil.txt"},
        HostileCase{"DoubleSlash", "sub//evil.txt", "sub//evil.txt"},
        HostileCase{"TrailingSlash", "sub/", "sub/"},
        HostileCase{"Absolute", "/tmp/ih-unpack-evil.txt", "/tmp/ih-unpack-evil.txt"},
        HostileCase{"Unc", "\\\\server\\share\\evil", "\\\\server\\share\\evil"},
        HostileCase{"LongPathForm", "\\\\?\\C:\\evil", "\\\\?\\C:\\evil"},
        HostileCase{"Drive", "C:evil.txt", "C:evil.txt"},
        HostileCase{"AlternateStream", "good.txt:hidden", "good.txt:hidden"},
        HostileCase{"Nul", std::string("evil\0.txt", 9), "evil"},
        HostileCase{"Escape", "evil\x1b[2J", "evil\x1b[2J"},
        HostileCase{"Star", "evil*", "evil*"},
        HostileCase{"Pipe", "evil|more", "evil|more"},
        HostileCase{"DeviceCon", "CON", "CON"},
        HostileCase{"DeviceWithExtension", "nul.txt", "nul.txt"},
        HostileCase{"DeviceAsDirectory", "sub/com1/evil.txt", "sub/com1/evil.txt"}),
    unpack_test::CaseLabel());

TEST_F(UnpackFixture, UnpacksATableLongerThanOneReadOfSlots)
{
    std::vector<Member> members;
    std::map<std::string, std::string> expected;
    std::string expectedLines = "Preparing to unpack 100 files\n";
    for (int i = 0; i < 100; ++i) {
        const std::string name = "m" + std::to_string(i) + ".bin";
        const std::string data = PatternBytes(static_cast<std::size_t>(i * 37), static_cast<unsigned>(i));
        members.push_back({name, data});
        expected[name] = data;
        expectedLines += "Unpacking @" + name + " (" + std::to_string(data.size()) + " bytes) OK, written=" +
                         std::to_string(data.size()) + " bytes\n";
    }
    WritePack(BuildPack(members));
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.lines, Expand(expectedLines, m_prefix));
    EXPECT_EQ(DestinationFiles(), expected);
}

TEST_F(UnpackFixture, OverwritesAnExistingFile)
{
    WriteFile(m_scratch.path() / "dest" / "readme.txt", "an older and much longer text");
    WritePack(BuildPack(kWorkedExample));
    EXPECT_EQ(RunUnpackToPrefix(m_packPath, m_prefix).result, 1);
    EXPECT_EQ(ReadFile(m_scratch.path() / "dest" / "readme.txt"), "Hello world\n");
}

TEST_F(UnpackFixture, WritesIntoExistingSubdirectories)
{
    fs::create_directory(m_scratch.path() / "dest" / "sub");
    WritePack(BuildPack({{"sub/inner.txt", "inner"}}));
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 1 files\n"
                                    "Unpacking @sub/inner.txt (5 bytes) OK, written=5 bytes\n",
                                    m_prefix));
    EXPECT_EQ(ReadFile(m_scratch.path() / "dest" / "sub" / "inner.txt"), "inner");
}

TEST_F(UnpackFixture, TwoCallsInARowGiveTheSameLinesAndFiles)
{
    WritePack(BuildPack({{"a.txt", "first"}, {"missing/b.txt", "second"}, {"c.txt", "third"}}));
    const UnpackOutcome first = RunUnpackToPrefix(m_packPath, m_prefix);
    const auto firstFiles = DestinationFiles();
    const UnpackOutcome second = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(DestinationFiles(), firstFiles);
}

TEST_F(UnpackFixture, PackThatCannotBeOpenedGivesZeroAndNoLine)
{
    struct Case {
        const char* label;
        std::string packPath;
    };
    WritePack(BuildPack(kWorkedExample));
    fs::create_directory(m_scratch.path() / "a-directory");
    for (const Case& c : {Case{"missing", (m_scratch.path() / "missing.pak").string()},
                          Case{"directory", (m_scratch.path() / "a-directory").string()}}) {
        EXPECT_EQ(RunUnpackToPrefix(c.packPath, m_prefix).result, 0) << c.label;
        const UnpackOutcome outcome = RunUnpackToTwoPrefixes(c.packPath, m_prefix, m_prefix);
        EXPECT_EQ(outcome.result, 0) << c.label;
        EXPECT_EQ(outcome.lines, "") << c.label;
        EXPECT_TRUE(outcome.boxes.empty()) << c.label;
    }
    EXPECT_TRUE(DestinationFiles().empty());
}

TEST_F(UnpackFixture, ReadOnlyPackGivesZeroEvenForRoot)
{
    WritePack(BuildPack(kWorkedExample));
    fs::permissions(m_packPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // These tests often run as root, for whom the open alone would succeed.
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, m_prefix);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.lines, "");
    const UnpackOutcome twoPrefixes = RunUnpackToTwoPrefixes(m_packPath, m_prefix, m_prefix);
    EXPECT_EQ(twoPrefixes.result, 0);
    EXPECT_EQ(twoPrefixes.lines, "");
    EXPECT_TRUE(DestinationFiles().empty());
}

TEST_F(UnpackFixture, OneMemberUsesOnlyTheFirstPrefix)
{
    WritePack(BuildPack({{"only.txt", "only"}}));
    const std::string unusable = (m_scratch.path() / "no-such-dir").string() + "/";
    const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, m_prefix, unusable);
    EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 1 files\n"
                                    "Unpacking @only.txt (4 bytes)OK, written=4 bytes\n",
                                    m_prefix));
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(DestinationFiles(), (std::map<std::string, std::string>{{"only.txt", "only"}}));
}

TEST_F(UnpackFixture, TwoPrefixModeShowsOneBoxPerMemberThatCannotBeWritten)
{
    WritePack(BuildPack({{"a.txt", "first"}, {"missing/b.txt", "second"}, {"c.txt", "third"}}));
    const std::string other = m_prefix + "missing-other/";
    const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, m_prefix, other);
    EXPECT_EQ(outcome.lines, "Preparing to unpack 3 files\n"
                             "Unpacking " + m_prefix + "a.txt (5 bytes)OK, written=5 bytes\n"
                             "Unpacking " + other + "missing/b.txt (6 bytes)Cannot open " + other + "missing/b.txt\n"
                             "Unpacking " + other + "c.txt (5 bytes)Cannot open " + other + "c.txt\n");
    EXPECT_EQ(outcome.boxes,
              (std::vector<std::string>{
                  "Cannot write file: " + other + "missing/b.txt.  Please quit all applications and rerun this installation.",
                  "Cannot write file: " + other + "c.txt.  Please quit all applications and rerun this installation."}));
}

TEST_F(UnpackFixture, TwoPrefixModeShowsNoBoxForAMissingOrBrokenTable)
{
    for (const std::string& pack : {HeaderSlot("2000000000") + std::string(80, 'x'),
                                    HeaderSlot("2") + EntrySlot("a.txt", "x") + EntrySlot("b.txt", "1") + "B",
                                    std::string("no count")}) {
        WritePack(pack);
        const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, m_prefix, m_prefix);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_TRUE(outcome.boxes.empty()) << outcome.lines;
    }
    EXPECT_TRUE(DestinationFiles().empty());
}

TEST_F(UnpackFixture, OutputPathIsAtMost999Bytes)
{
    // A destination deep enough that a 99-byte name brings the path past 999 bytes.
    fs::path deep = m_scratch.path() / "dest";
    while (deep.string().size() + 61 < 905) {
        deep /= std::string(60, 'd');
    }
    deep /= std::string(905 - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    const std::string prefix = deep.string() + "/";
    const std::string fits(999 - prefix.size(), 'f');
    const std::string tooLong(1000 - prefix.size(), 'l');
    ASSERT_LE(tooLong.size(), pack_format::kMaxNameLength);

    WritePack(BuildPack({{tooLong, "long"}, {fits, "fits"}}));
    const UnpackOutcome outcome = RunUnpackToPrefix(m_packPath, prefix);
    EXPECT_EQ(outcome.lines, "Preparing to unpack 2 files\n"
                             "Unpacking " + prefix + tooLong + " (4 bytes) Cannot open " + prefix + tooLong + "\n"
                             "Unpacking " + prefix + fits + " (4 bytes) OK, written=4 bytes\n");
    EXPECT_FALSE(fs::exists(prefix + tooLong));
    EXPECT_EQ(ReadFile(prefix + fits), "fits");
}

TEST_F(UnpackFixture, AFailedWriteIsReportedNotCountedAsWritten)
{
    ASSERT_TRUE(fs::exists("/dev/full")) << "no /dev/full on this system: the full disk of this row";
    WritePack(BuildPack({{"full", "cannot land anywhere"}, {"b.txt", "fine"}}));
    // /dev/full accepts the open and fails every write: a disk that is full.
    const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, "/dev/", m_prefix);
    EXPECT_EQ(outcome.lines, "Preparing to unpack 2 files\n"
                             "Unpacking /dev/full (20 bytes)Cannot write /dev/full\n"
                             "Unpacking " + m_prefix + "b.txt (4 bytes)OK, written=4 bytes\n");
    EXPECT_EQ(outcome.boxes,
              (std::vector<std::string>{
                  "Cannot write file: /dev/full.  Please quit all applications and rerun this installation."}));
}

// A member whose path names the pack being read would empty it and leave every later
// member without data; it is refused however the path spells the pack.
TEST_F(UnpackFixture, AMemberNeverOverwritesItsOwnPack)
{
    const std::string packFolder = m_scratch.path().string() + "/";
    const std::string pack = BuildPack({{"a.txt", "first"}, {"pack.pak", "would empty the pack"},
                                        {"link.pak", "the pack by another name"}, {"b.txt", "last"}});
    WritePack(pack);
    fs::create_hard_link(m_packPath, m_scratch.path() / "link.pak");
    struct Case {
        const char* label;
        std::string prefix;
    };
    for (const Case& c : {Case{"the pack's folder", packFolder}, Case{"spelled another way", packFolder + "./"}}) {
        const UnpackOutcome outcome = RunUnpackToTwoPrefixes(m_packPath, c.prefix, c.prefix);
        EXPECT_EQ(outcome.lines, Expand("Preparing to unpack 4 files\n"
                                        "Unpacking @a.txt (5 bytes)OK, written=5 bytes\n"
                                        "Unpacking @pack.pak (20 bytes)Cannot open @pack.pak\n"
                                        "Unpacking @link.pak (24 bytes)Cannot open @link.pak\n"
                                        "Unpacking @b.txt (4 bytes)OK, written=4 bytes\n",
                                        c.prefix))
            << c.label;
        EXPECT_EQ(outcome.boxes.size(), 2u) << c.label;
        EXPECT_EQ(ReadFile(m_packPath), pack) << c.label;
        EXPECT_EQ(ReadFile(m_scratch.path() / "b.txt"), "last") << c.label;
    }
}

// Reads the lines file from outside while the unpack is still running, as a host that
// reads the pipe would.
class CLinesPeekingNotifier : public CCannotWriteNotifier {
public:
    explicit CLinesPeekingNotifier(fs::path linesPath) : m_linesPath(std::move(linesPath)) {}
    void NotifyCannotWrite(const std::string&, const std::string&) override { seen.push_back(ReadFile(m_linesPath)); }
    std::vector<std::string> seen;

private:
    fs::path m_linesPath;
};

TEST_F(UnpackFixture, EachLineIsFlushedWhenComplete)
{
    WritePack(BuildPack({{"a.txt", "first"}, {"missing/b.txt", "second"}}));
    const fs::path linesPath = m_scratch.path() / "lines.txt";
    std::FILE* lines = std::fopen(linesPath.string().c_str(), "w");
    ASSERT_NE(lines, nullptr);
    std::setvbuf(lines, nullptr, _IOFBF, 1 << 16);
    CLinesPeekingNotifier notifier(linesPath);
    CStdioUnpackFiles files;
    CStdioLineSink sink(lines);
    EXPECT_TRUE(RunUnpack(m_packPath, MakeUnpackSettings(m_prefix, &m_prefix, &notifier), files, sink).opened);
    std::fclose(lines);
    ASSERT_EQ(notifier.seen.size(), 1u);
    EXPECT_EQ(notifier.seen[0], Expand("Preparing to unpack 2 files\n"
                                       "Unpacking @a.txt (5 bytes)OK, written=5 bytes\n"
                                       "Unpacking @missing/b.txt (6 bytes)Cannot open @missing/b.txt\n",
                                       m_prefix));
}

// With folders asked for, the folders a name needs and the prefix's own missing ones are
// made: every folder before the prefix's last separator (what follows it begins the
// names); a name the check refuses gets none.
TEST_F(UnpackFixture, FoldersForTheNamesAndThePrefix)
{
    WritePack(BuildPack({{"sub/f.txt", "f"}, {"g.txt", "g"}, {"../up/h.txt", "h"}}));
    const struct {
        const char* label;
        std::string prefixTail;  // below dest/
        std::map<std::string, std::string> files;
    } cases[] = {
        {"ExistingPrefix", "", {{"sub/", ""}, {"sub/f.txt", "f"}, {"g.txt", "g"}}},
        {"MissingFolders", "new/deeper/",
         {{"new/", ""}, {"new/deeper/", ""}, {"new/deeper/sub/", ""}, {"new/deeper/sub/f.txt", "f"},
          {"new/deeper/g.txt", "g"}}},
        {"NamePartOfThePrefix", "new/pre-",
         {{"new/", ""}, {"new/pre-sub/", ""}, {"new/pre-sub/f.txt", "f"}, {"new/pre-g.txt", "g"}}},
        {"DoubledSeparator", "two//levels/",
         {{"two/", ""}, {"two/levels/", ""}, {"two/levels/sub/", ""}, {"two/levels/sub/f.txt", "f"},
          {"two/levels/g.txt", "g"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(m_scratch.path() / "dest");
        fs::create_directory(m_scratch.path() / "dest");
        const std::string prefix = m_prefix + c.prefixTail;
        UnpackSettings settings = MakeUnpackSettings(prefix, nullptr, nullptr);
        settings.createFolders = true;
        CStdioUnpackFiles files;
        CBufferLineSink lines;
        const UnpackReport report = RunUnpack(m_packPath, settings, files, lines);
        EXPECT_TRUE(report.opened) << c.label;
        EXPECT_EQ(report.failedMembers, 1) << c.label << ": only the refused name fails";
        EXPECT_EQ(DestinationFiles(), c.files) << c.label;
    }
}

// The parts of a member's line reach the sink in two steps: its start before the bytes are
// copied, its end once the member is written; every other line whole.
TEST_F(UnpackFixture, LineSinkGetsTheMembersLineInTwoParts)
{
    WritePack(BuildPack({{"a.txt", "first"}}));
    struct CPartsSink : CUnpackLineSink {
        void BeginLine(const std::string& text) override { parts.push_back("begin:" + text); }
        void EndLine(const std::string& text) override { parts.push_back("end:" + text); }
        std::vector<std::string> parts;
    } sink;
    CStdioUnpackFiles files;
    EXPECT_TRUE(RunUnpack(m_packPath, MakeUnpackSettings(m_prefix, nullptr, nullptr), files, sink).opened);
    EXPECT_EQ(sink.parts, (std::vector<std::string>{"end:Preparing to unpack 1 files\n",
                                                    "begin:" + Expand("Unpacking @a.txt (5 bytes) ", m_prefix),
                                                    "end:OK, written=5 bytes\n"}));
}

// A negative count reads no slot and writes nothing, but the unpack is not complete: the
// table is damaged.
TEST_F(UnpackFixture, NegativeCountIsADamagedTable)
{
    WritePack(BuildPack({}).replace(0, 2, "-5"));
    CStdioUnpackFiles files;
    CBufferLineSink lines;
    const UnpackReport report = RunUnpack(m_packPath, MakeUnpackSettings(m_prefix, nullptr, nullptr), files, lines);
    EXPECT_TRUE(report.opened);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.failedMembers, 0);
    EXPECT_TRUE(report.firstFailed.empty());
    EXPECT_EQ(lines.text, "Preparing to unpack -5 files\n");
}

} // namespace
