// The pack tool: create, list and extract, run in-process with captured output.
#include "pack_tool.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace unpack_test;

// What one run of the tool gave. The tests tell three exit codes apart: 0 for success, 1 when the
// work was refused or failed, 2 for a wrong command line.
struct ToolRun {
    // Starts at a value that no test expects, so a run that never set it cannot pass for a
    // success.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Calls the tool's entry point directly, without a process or a shell. The first argument is the
// command, not a program name, and names with blanks or control characters arrive exactly as the
// test wrote them.
ToolRun RunTool(const std::vector<std::string>& args)
{
    CLineCapture out;
    CLineCapture err;
    ToolRun run;
    run.exitCode = RunPackTool(args, out.stream(), err.stream(), false);
    // The texts are taken only after the tool has returned, so they hold all that it wrote.
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

// The bytes 0 to 255 in ascending order. They include NUL, line feed, carriage return and white
// space, so data handled as text or as a C string would come back changed or cut short.
std::string AllByteValues()
{
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never reach 256.
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

// A scratch directory with src/ (the member files) and dest/ (where they are extracted).
class PackToolFixture : public testing::Test {
protected:
    // Runs for each test anew, since googletest builds a fresh fixture object every time.
    // m_scratch is already constructed when the body starts, so Src() and Dest() can use its path.
    PackToolFixture()
    {
        fs::create_directories(Src());
        fs::create_directories(Dest());
        // The pack lies beside src/ and dest/, not in them, so it does not turn up when a test
        // compares the two trees. Only the path is set here; no pack exists until a test writes
        // one.
        m_packPath = (m_scratch.path() / "out.pak").string();
    }

    fs::path Src() const { return m_scratch.path() / "src"; }
    fs::path Dest() const { return m_scratch.path() / "dest"; }

    // Writes the members' files below src/, making their directories in src/ and dest/.
    void WriteSources(const std::vector<Member>& members)
    {
        for (const Member& member : members) {
            // For a name without a directory, such as "top.txt", the parent is empty and both
            // calls below name src/ and dest/ themselves, which exist already; that is no error.
            // "sub/deeper/x.bin" makes sub/deeper in both trees.
            const fs::path parent = fs::path(member.name).parent_path();
            fs::create_directories(Src() / parent);
            // Extraction makes no directories: a member whose directory is absent from dest/
            // counts as not written. Without this line the members in subdirectories would fail to
            // extract.
            fs::create_directories(Dest() / parent);
            WriteFile(Src() / member.name, member.data);
        }
    }

    // Packs the names in the order given, looked up below src/ through -C. It neither writes the
    // files nor checks the names, so a test can pass names that create must refuse; call
    // WriteSources first for those that should exist.
    ToolRun Create(const std::vector<std::string>& names)
    {
        std::vector<std::string> args = {"create", m_packPath, "-C", Src().string()};
        args.insert(args.end(), names.begin(), names.end());
        return RunTool(args);
    }

    // Owns the directory that holds everything a test writes; the paths of the pack, the sources
    // and the extracted files all derive from it.
    CScratchDir m_scratch;
    std::string m_packPath;
};

struct RoundTripCase {
    // Keep labels unique within their list and made of letters, digits and underscores, which is
    // what googletest accepts in the name of a parameterized test.
    const char* label;
    std::vector<Member> members;
};

// googletest finds this overload by the type of its argument, so it must stay in the namespace of
// the struct. It makes a failure message show the label instead of a dump of the struct's bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackRoundTripTest : public PackToolFixture, public testing::WithParamInterface<RoundTripCase> {};

// Takes each set of members through create, list and extract. The pack is compared byte for byte
// with one that BuildPack lays out from the same members, so a mistake that create and extract had
// in common would still show.
TEST_P(PackRoundTripTest, ExtractReproducesEveryFile)
{
    const RoundTripCase& c = GetParam();
    WriteSources(c.members);
    // The names keep the order of the members, because BuildPack below lays the members out in
    // that order and the comparison covers the order too.
    std::vector<std::string> names;
    for (const Member& member : c.members) {
        names.push_back(member.name);
    }

    const ToolRun create = Create(names);
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(create.err, "");
    EXPECT_EQ(ReadFile(m_packPath), BuildPack(c.members)) << "the pack is laid out as the format says";

    // A pack that create has just written must also pass the checks that list makes, which fail
    // with exit code 1 on a pack that is not well-formed.
    const ToolRun list = RunTool({"list", m_packPath});
    EXPECT_EQ(list.exitCode, 0) << list.err;

    // The slash is part of the prefix: the members must land inside dest/, where the checks below
    // look for them.
    const std::string prefix = Dest().string() + "/";
    const ToolRun extract = RunTool({"extract", m_packPath, prefix});
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out, RunUnpackToPrefix(m_packPath, prefix).lines) << "the same lines as Unpack";
    for (const Member& member : c.members) {
        EXPECT_EQ(ReadFile(Dest() / member.name), member.data) << member.name;
    }
    // The loop above finds missing or changed files; comparing the whole trees also finds a file
    // that extraction wrote without being asked to.
    std::set<std::string> expectedFiles;
    for (const std::string& entry : ListTree(Src())) {
        expectedFiles.insert(entry);
    }
    EXPECT_EQ(ListTree(Dest()), expectedFiles);
}

// 150 members whose sizes grow by 101 bytes, from 0 for file0 to 15049 for file149. The sizes and
// the second argument of PatternBytes differ for each member, so data taken from a wrong offset or
// a wrong member does not match.
std::vector<Member> ManyMembers()
{
    std::vector<Member> members;
    for (int i = 0; i < 150; ++i) {
        members.push_back({"file" + std::to_string(i), PatternBytes(static_cast<std::size_t>(i * 101), 7u + i)});
    }
    return members;
}

// The sets aim at the edges of the format. A 99-byte name leaves one byte of the 100-byte field
// for the white space that ends it. Empty members before and after a one-byte member must not
// shift its data. The small file after all.bin shows that the data following arbitrary bytes is
// still found at its place.
INSTANTIATE_TEST_SUITE_P(
    MemberSets, PackRoundTripTest,
    testing::Values(
        RoundTripCase{"EmptyPack", {}},
        RoundTripCase{"ZeroSizeMembers", {{"empty1", ""}, {"middle", "m"}, {"empty2", ""}}},
        RoundTripCase{"NinetyNineByteName", {{std::string(99, 'n'), "long name"}}},
        RoundTripCase{"Subdirectories", {{"top.txt", "top"}, {"sub/inner.txt", "inner"}, {"sub/deeper/x.bin", "x"}}},
        RoundTripCase{"EveryByteValue", {{"all.bin", AllByteValues()}, {"after.txt", "after"}}},
        RoundTripCase{"LargerThanTheStreamBuffers",
                      {{"big1.bin", PatternBytes(1024 * 1024 + 5, 1)}, {"big2.bin", PatternBytes(200 * 1024 + 1, 2)}}},
        RoundTripCase{"ManyMembers", ManyMembers()}),
    CaseLabel());

// Sorting by name would put b.txt first, and so would the order in which the files are written
// here. Only the order of the command line gives the expected pack.
TEST_F(PackToolFixture, KeepsTheOrderAndSeparatorsGiven)
{
    WriteSources({{"b.txt", "b"}, {"sub/a.txt", "a"}});
    ASSERT_EQ(Create({"sub/a.txt", "b.txt"}).exitCode, 0);
    EXPECT_EQ(ReadFile(m_packPath), BuildPack({{"sub/a.txt", "a"}, {"b.txt", "b"}}));
}

TEST_F(PackToolFixture, RefusesAnAbsoluteNameWithoutDashC)
{
    // The file exists, so the refusal can only be about the form of its name.
    WriteSources({{"a.txt", "a"}});
    const std::string source = (Src() / "a.txt").string();
    // An absolute name is refused, as extraction would refuse it.
    const ToolRun run = RunTool({"create", m_packPath, source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("begins with a path separator"), std::string::npos) << run.err;
}

// A member that create refuses, the text of the reason, and no pack left behind.
struct RefusalCase {
    const char* label;
    // Also used as a path below src/ when the file is made, so a name that is no usable path there
    // needs makeSource false.
    std::string name;        // as given to create
    std::string sourceData;  // written to src/<name> unless `makeSource` is false
    // False where no file should be made: the name leads out of src/, stands for good.txt, which
    // exists already, or is meant to be missing.
    bool makeSource;
    std::string reason;      // part of the message
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackRefusalTest : public PackToolFixture, public testing::WithParamInterface<RefusalCase> {};

// One refused member must stop the whole pack, even after a good one. The file that already had
// the pack's name must stay as it was, and no ".part" file may remain.
TEST_P(PackRefusalTest, WritesNoPackAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    WriteSources({{"good.txt", "good"}});
    if (c.makeSource) {
        WriteFile(Src() / c.name, c.sourceData);
    }
    // Gives the pack's name to a file with known content, so that a tool that opened or truncated
    // its output before checking the members would be noticed.
    WriteFile(m_packPath, "an existing file of the same name");

    // The good member comes first, so the refusal happens with an acceptable member already on the
    // list.
    const ToolRun run = Create({"good.txt", c.name});
    EXPECT_EQ(run.exitCode, 1);
    // The reason and the closing statement that the pack was not written are looked for
    // separately, so the wording around them may change.
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(m_packPath), "an existing file of the same name");
    EXPECT_FALSE(fs::exists(m_packPath + ".part"));
}

// In most rows the file exists, so the name alone causes the refusal. "./good.txt" even leads to a
// good file and is still refused for its "." part. "nul.txt" shows that neither lower case nor an
// extension frees a device name. The literal "a\x01" "b" is split because b is a hexadecimal digit
// and would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Members, PackRefusalTest,
    testing::Values(
        RefusalCase{"Blank", "a b.txt", "x", true, "holds white space"},
        RefusalCase{"Tab", "a\tb.txt", "x", true, "holds white space"},
        RefusalCase{"HundredBytes", std::string(100, 'n'), "x", true, "100 bytes or longer"},
        RefusalCase{"Empty", "", "", false, "the name is empty"},
        RefusalCase{"Parent", "../escape.txt", "x", false, "\"..\""},
        RefusalCase{"CurrentDirectory", "./good.txt", "", false, "only dots and blanks"},
        RefusalCase{"Device", "CON", "x", true, "reserved Windows device name"},
        RefusalCase{"DeviceWithExtension", "nul.txt", "x", true, "reserved Windows device name"},
        RefusalCase{"Colon", "a:b", "x", true, "colon"},
        RefusalCase{"Star", "a*b", "x", true, "forbids"},
        RefusalCase{"ControlCharacter", "a\x01" "b", "x", true, "control character"},
        RefusalCase{"Missing", "missing.txt", "", false, "no such file"}),
    CaseLabel());

// WriteSources makes sub/ with a file in it, so the name does exist, and the message must speak of
// directories and not of a missing file.
TEST_F(PackToolFixture, RefusesADirectoryAsAMember)
{
    WriteSources({{"sub/a.txt", "a"}});
    const ToolRun run = Create({"sub"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("directories are not walked"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(m_packPath));
}

TEST_F(PackToolFixture, RefusesMembersAndPacksOfTwoGiB)
{
    // Sparse files: their length counts, not their blocks.
    WriteFile(Src() / "huge.bin", "");
    // 2147483648 is 2^31, one more than the largest signed 32-bit number, so this is the smallest
    // size that must be refused.
    fs::resize_file(Src() / "huge.bin", 2147483648ull);
    const ToolRun tooLarge = Create({"huge.bin"});
    EXPECT_EQ(tooLarge.exitCode, 1);
    EXPECT_NE(tooLarge.err.find("2 GiB or larger"), std::string::npos) << tooLarge.err;

    WriteFile(Src() / "half1.bin", "");
    WriteFile(Src() / "half2.bin", "");
    fs::resize_file(Src() / "half1.bin", 1073741824ull);
    fs::resize_file(Src() / "half2.bin", 1073741824ull);
    // Each half is 2^30 bytes and fine as a member. Together they make 2147483648 bytes, already
    // over the limit of 2147483647 before the count and the table are added, so the sum has to be
    // checked and not only each member.
    const ToolRun packTooLarge = Create({"half1.bin", "half2.bin"});
    EXPECT_EQ(packTooLarge.exitCode, 1);
    EXPECT_NE(packTooLarge.err.find("more than the 2147483647"), std::string::npos) << packTooLarge.err;
    EXPECT_FALSE(fs::exists(m_packPath));
    EXPECT_FALSE(fs::exists(m_packPath + ".part"));
}

// The offsets count from the start of the file. The count and the two entries take three slots of
// 120 bytes, so the first member starts at 360 and the second at 360 + 12 = 372. The 5 bytes of
// setup.ini include its carriage return.
TEST_F(PackToolFixture, ListsOffsetsSizesAndNames)
{
    WriteSources({{"readme.txt", "Hello world\n"}, {"setup.ini", "[a]\r\n"}});
    ASSERT_EQ(Create({"readme.txt", "setup.ini"}).exitCode, 0);
    const ToolRun run = RunTool({"list", m_packPath});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, m_packPath + ": 2 members\n"
                                    " index       offset         size  name\n"
                                    "     0          360           12  readme.txt\n"
                                    "     1          372            5  setup.ini\n");
    EXPECT_EQ(run.err, "");
}

// Packs that list finds not well-formed, and what it says about each.
struct ListCase {
    const char* label;
    // The raw bytes of the file, put together by hand because these are packs that create does not
    // make.
    std::string pack;
    std::string problem;
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackListProblemTest : public PackToolFixture, public testing::WithParamInterface<ListCase> {};

// list must name the particular problem and also give its general verdict, both on the error
// stream, and fail with exit code 1.
TEST_P(PackListProblemTest, SaysWhatIsWrongAndFails)
{
    const ListCase& c = GetParam();
    WriteFile(m_packPath, c.pack);
    const ToolRun run = RunTool({"list", m_packPath});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not a well-formed pack"), std::string::npos) << run.err;
}

// Each row damages one thing. With a count of 3, one entry and one byte of data, only 1 whole slot
// follows the count. In NameNotEnded the 100 letters fill the name field, and "1" with 19 blanks
// completes the 120-byte slot. ShortDataArea promises 5 bytes and holds 2, hence 3 short.
// UnsafeName is laid out correctly and fails for its name alone.
INSTANTIATE_TEST_SUITE_P(
    Packs, PackListProblemTest,
    testing::Values(
        ListCase{"NoCount", "hello", "holds no member count"},
        ListCase{"NegativeCount", HeaderSlot("-1"), "is negative"},
        ListCase{"CountLargerThanTheSlots", HeaderSlot("3") + EntrySlot("a", "1") + "A",
                 "the count says 3 members, but the file ends after 1 slots"},
        ListCase{"NameNotEnded", HeaderSlot("1") + std::string(100, 'n') + "1" + std::string(19, ' ') + "A",
                 "member 0: the name is not ended by white space within its 100-byte field"},
        ListCase{"SizeDoesNotScan", HeaderSlot("1") + EntrySlot("a", "x") + "A", "member 0: the size does not scan"},
        ListCase{"SizeNegative", HeaderSlot("1") + EntrySlot("a", "-1") + "A", "member 0: the size is negative"},
        ListCase{"ShortDataArea", HeaderSlot("1") + EntrySlot("a", "5") + "AB",
                 "the data area is 3 bytes shorter than the sizes add up to"},
        ListCase{"BytesBehindTheData", BuildPack({{"a", "A"}}) + "xyz", "3 bytes lie behind the data area"},
        ListCase{"UnsafeName", BuildPack({{"../a", "A"}}), "member 0: extraction refuses the name"}),
    CaseLabel());

// The file is one byte long instead of a full 120-byte slot. With no members there is nothing
// further to read, so list accepts it.
TEST_F(PackToolFixture, ListAcceptsAnEmptyPackCutShortAfterItsCount)
{
    WriteFile(m_packPath, "0");
    EXPECT_EQ(RunTool({"list", m_packPath}).exitCode, 0);
}

TEST_F(PackToolFixture, ExtractFailsWhenAMemberIsNotWritten)
{
    WriteFile(m_packPath, BuildPack({{"a.txt", "a"}, {"missing/b.txt", "b"}}));
    const std::string prefix = Dest().string() + "/";
    const ToolRun run = RunTool({"extract", m_packPath, prefix});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, RunUnpackToPrefix(m_packPath, prefix).lines);
    EXPECT_NE(run.err.find("1 members not written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(Dest() / "a.txt"), "a");
}

TEST_F(PackToolFixture, ExtractFailsForADamagedTable)
{
    // The count says 5, but only one entry follows. The single byte "A" behind it does not make a
    // slot, so the table ends after 1 of 5.
    WriteFile(m_packPath, HeaderSlot("5") + EntrySlot("a.txt", "1") + "A");
    const ToolRun run = RunTool({"extract", m_packPath, Dest().string() + "/"});
    EXPECT_EQ(run.exitCode, 1);
    // This message is looked for in the normal output, among the lines about the extraction, not
    // on the error stream.
    EXPECT_NE(run.out.find("Pack file ends after 1 of 5 files"), std::string::npos) << run.out;
}

TEST_F(PackToolFixture, ExtractFailsForAPackItCannotOpen)
{
    const ToolRun run = RunTool({"extract", (m_scratch.path() / "missing.pak").string(), Dest().string() + "/"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot open"), std::string::npos);
}

// Names beyond ASCII: the file system spells them in UTF-8, the pack holds them in the
// Windows code page that --code-page names, since the DLL reads them in its machine's ANSI
// code page.
struct CodePageCase {
    const char* label;
    const char* codePage;
    std::string name;   // as the file system spells it, UTF-8
    std::string stored; // the bytes of the pack's name field
};

// Repeats a whole string, because a character beyond ASCII takes several bytes and the fill
// constructor of std::string repeats a single char only.
std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

void PrintTo(const CodePageCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackCodePageTest : public PackToolFixture, public testing::WithParamInterface<CodePageCase> {};

// create must turn the file system's UTF-8 name into the bytes of the code page, and list must
// turn them back. The second member has an ASCII name, which must be stored unchanged under the
// same option.
TEST_P(PackCodePageTest, StoresTheNameInTheCodePageAndListsItBack)
{
    const CodePageCase& c = GetParam();
    WriteSources({{c.name, "data"}, {"plain.txt", "ascii"}});
    std::vector<std::string> args = {"create", m_packPath, "-C", Src().string(), "--code-page", c.codePage,
                                     c.name, "plain.txt"};
    const ToolRun create = RunTool(args);
    ASSERT_EQ(create.exitCode, 0) << create.err;
    // The comparison covers the whole pack, so it checks the stored name bytes as well as the data
    // found through the UTF-8 name.
    EXPECT_EQ(ReadFile(m_packPath), BuildPack({{c.stored, "data"}, {"plain.txt", "ascii"}}));

    // This test program keeps the C library's plain C locale: a UTF-8 terminal.
    const ToolRun list = RunTool({"list", "--code-page", c.codePage, m_packPath});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The two blanks before the name and the line end after it make sure that the whole name
    // column matches, not a part of a longer name.
    EXPECT_NE(list.out.find("  " + c.name + "\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("  plain.txt\n"), std::string::npos) << list.out;
}

// Some literals are split after an escape: in "\xF3" "d" the letter d is a hexadecimal digit and
// would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Names, PackCodePageTest,
    testing::Values(
        CodePageCase{"CentralEuropean", "1250", "łódź.txt", "\xB3\xF3" "d\x9F.txt"},
        CodePageCase{"CzechIn1250", "1250", "Příliš.txt", "P\xF8\xEDli\x9A.txt"},
        CodePageCase{"Western", "1252", "café€.txt", "caf\xE9\x80.txt"},
        CodePageCase{"WesternSubdirectory", "1252", "Straße/Ärger.txt", "Stra\xDF" "e/\xC4rger.txt"},
        CodePageCase{"SimplifiedChinese", "936", "中文.txt", "\xD6\xD0\xCE\xC4.txt"},
        // The 99-byte limit counts the stored bytes: 120 bytes of UTF-8, 80 in the pack.
        CodePageCase{"LongerInUtf8ThanStored", "936", Repeated("中", 40), Repeated("\xD6\xD0", 40)},
        // A base letter and a combining mark, given as two characters: Windows reads the
        // two bytes as the same two.
        CodePageCase{"VietnameseDecomposed", "1258", "m\u00EA\u0301.txt", "m\xEA\xEC.txt"},
        CodePageCase{"VietnamesePrecomposedInTheCodePage", "1258", "\u00EA.txt", "\xEA.txt"}),
    CaseLabel());

// Names that create refuses for their code page, naming the file, and no pack written.
struct CodePageRefusalCase {
    const char* label;
    const char* codePage; // nullptr: no --code-page
    std::string name;
    std::string reason;
};

void PrintTo(const CodePageRefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackCodePageRefusalTest : public PackToolFixture, public testing::WithParamInterface<CodePageRefusalCase> {};

// Unlike the other refusal test, no file has the pack's name beforehand, so neither the pack nor
// its ".part" file may exist afterwards.
TEST_P(PackCodePageRefusalTest, WritesNoPackAndNamesTheFile)
{
    const CodePageRefusalCase& c = GetParam();
    WriteSources({{"good.txt", "good"}});
    // The file is made even for a name that is not valid UTF-8, so the refusal comes from the name
    // and not from a missing file.
    WriteFile(Src() / c.name, "x");
    std::vector<std::string> args = {"create", m_packPath, "-C", Src().string()};
    if (c.codePage != nullptr) {
        args.insert(args.end(), {"--code-page", c.codePage});
    }
    args.insert(args.end(), {"good.txt", c.name});

    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.exitCode, 1);
    // The message must repeat the name as it was given on the command line, not in a converted
    // form, so that the user can find the file.
    EXPECT_NE(run.err.find("pack: " + c.name + ": refused"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(m_packPath));
    EXPECT_FALSE(fs::exists(m_packPath + ".part"));
}

// The rows cover four kinds of refusal: no code page named, a character that the code page lacks
// or holds only in another form, bytes that are not UTF-8, and a name that fits but whose stored
// bytes the name check refuses. In "caf\xE9.txt" the byte 0xE9 would begin a three-byte UTF-8
// character, but a full stop follows.
INSTANTIATE_TEST_SUITE_P(
    Names, PackCodePageRefusalTest,
    testing::Values(
        CodePageRefusalCase{"WithoutCodePage", nullptr, "café.txt", "say which with --code-page N"},
        CodePageRefusalCase{"NotInWestern", "1252", "łódź.txt", "code page 1252 cannot hold the name exactly"},
        // Windows' best fit would store "O".
        CodePageRefusalCase{"OmegaHasOnlyALookAlikeInWestern", "1252", "Ω.txt",
                            "code page 1252 cannot hold the name exactly"},
        CodePageRefusalCase{"ChineseInCentralEuropean", "1250", "中文.txt",
                            "code page 1250 cannot hold the name exactly"},
        CodePageRefusalCase{"NotUtf8", "1252", "caf\xE9.txt", "is not valid UTF-8"},
        // In code page 936 the second byte of a character may be one that the DLL's name
        // check reads on its own: "亅" is 0x81 0x7C ("|"), "乗" is 0x81 0x5C ("\").
        CodePageRefusalCase{"SecondByteIsABar", "936", "亅.txt", "extraction would not write it"},
        CodePageRefusalCase{"SecondByteEndsTheNameInABackslash", "936", "乗", "extraction would not write it"},
        // Held only as a base letter and a combining mark, which Windows reads as two
        // characters: the installed file would be named otherwise than given.
        CodePageRefusalCase{"VietnameseOnlyAsLetterAndMark", "1258", "m\u1EBF.txt",
                            "code page 1258 cannot hold the name exactly"},
        CodePageRefusalCase{"HebrewOnlyAsLetterAndPoint", "1255", "\uFB2A.txt",
                            "code page 1255 cannot hold the name exactly"}),
    CaseLabel());

// The same stored bytes read differently in each code page: 0xB3 is "ł" in 1250 and "³" in 1252.
// Without a code page list cannot know which is meant, so it shows each byte beyond ASCII as \xNN.
// In code page 936 the byte 0xD6 needs a second byte, and a full stop cannot be one.
TEST_F(PackToolFixture, ListShowsNamesInTheTerminalsEncodingOnlyWithACodePage)
{
    const struct {
        const char* codePage; // nullptr: no --code-page
        std::string stored;
        std::string shown;
    } cases[] = {
        {"1250", "\xB3\xF3" "d\x9F.txt", "łódź.txt"},
        {"1252", "\xB3\xF3" "d\x9F.txt", "³ódŸ.txt"},
        {nullptr, "\xB3\xF3" "d\x9F.txt", "\\xB3\\xF3d\\x9F.txt"},
        {"936", "\xD6\xD0\xCE\xC4.txt", "中文.txt"},
        {nullptr, "\xD6\xD0\xCE\xC4.txt", "\\xD6\\xD0\\xCE\\xC4.txt"},
        // Not text of the code page: shown as bytes.
        {"936", "\xD6.txt", "\\xD6.txt"},
        {"1252", "a\x81.txt", "a\\x81.txt"},
        // Names are outside input: nothing that a terminal would take as a control reaches it,
        // be it a C1 control written in UTF-8 or DEL.
        {nullptr, "a\xC2\x9B" "2J.txt", "a\\xC2\\x9B2J.txt"},
        {"1252", "a\x7F.txt", "a\\x7F.txt"},
    };
    for (const auto& c : cases) {
        // Each pass replaces the pack of the one before. BuildPack puts the stored bytes in
        // directly, so no source file and no conversion by create are involved.
        WriteFile(m_packPath, BuildPack({{c.stored, "x"}}));
        std::vector<std::string> args = {"list"};
        if (c.codePage != nullptr) {
            args.insert(args.end(), {"--code-page", c.codePage});
        }
        args.push_back(m_packPath);
        const ToolRun run = RunTool(args);
        // A name that can only be shown as bytes is no fault of the pack, so list still succeeds.
        EXPECT_EQ(run.exitCode, 0) << c.shown << ": " << run.err;
        EXPECT_NE(run.out.find("  " + c.shown + "\n"), std::string::npos) << c.shown << ":\n" << run.out;
    }
}

TEST(PackTool, AnswersHelpVersionAndWrongCommandLines)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outPart;
        std::string errPart;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Exit codes:", ""},
        {{"--version"}, 0, "pack (installhelper) " IH_PROJECT_VERSION "\n", ""},
        {{}, 2, "", "usage:"},
        {{"frobnicate"}, 2, "", "unknown command frobnicate"},
        {{"list"}, 2, "", "usage:"},
        {{"extract", "a.pak"}, 2, "", "usage:"},
        {{"create"}, 2, "", "needs an output file"},
        {{"create", "a.pak", "-C"}, 2, "", "-C needs a directory"},
        {{"create", "a.pak", "--code-page"}, 2, "", "--code-page needs a code page number"},
        {{"list", "--code-page"}, 2, "", "--code-page needs a code page number"},
        {{"list", "--code-page", "1252"}, 2, "", "list takes one pack file"},
        {{"list", "--code-page", "1252", "a.pak", "b.pak"}, 2, "", "list takes one pack file"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << testing::PrintToString(c.args);
        EXPECT_NE(run.out.find(c.outPart), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
    }
}

// Told apart by exit code: an accepted code page gets as far as the missing pack and gives 1, a
// refused one is a wrong command line and gives 2.
TEST(PackTool, CodePageIsOneOfTheAnsiCodePagesOfWindows)
{
    // The code pages that Windows has as its ANSI code page, each keeping ASCII as it is.
    for (const char* accepted : {"874", "932", "936", "949", "950", "1250", "1251", "1252", "1253", "1254", "1255",
                                 "1256", "1257", "1258", "01252"}) {
        const ToolRun run = RunTool({"list", "--code-page", accepted, "missing.pak"});
        EXPECT_EQ(run.exitCode, 1) << accepted << ": " << run.err; // the pack, not the code page
        EXPECT_NE(run.err.find("cannot open"), std::string::npos) << accepted << ": " << run.err;
    }
    // OEM and Unicode code pages, EBCDIC, UTF-8, and what is no number.
    for (const char* refused : {"437", "850", "1200", "37", "65001", "1249", "1259", "0", "", "abc", "-1252",
                                "+1252", "1252x", "012520", "4294968548"}) {
        const ToolRun run = RunTool({"create", "a.pak", "--code-page", refused, "x"});
        EXPECT_EQ(run.exitCode, 2) << '"' << refused << '"';
        EXPECT_NE(run.err.find("--code-page takes an ANSI code page of Windows"), std::string::npos) << run.err;
    }
}

} // namespace
