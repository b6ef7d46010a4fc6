// The pack writer: the worked two-member example byte for byte, the format rules it
// enforces, and the streaming of member data.
#include "pack_format.h"
#include "pack_writer.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace unpack_test;

// readme.txt (12 bytes) and setup.ini (5 bytes), laid out offset by offset.
std::string WorkedExampleBytes()
{
    // Each slot is 120 bytes: the count line is 1 + 119, and each entry is a 100-byte name field
    // (10 + 90, 9 + 91) and a 20-byte size field (2 + 18, 1 + 19). The entries therefore start at
    // 120 and 240, and the data at 360 and 372.
    std::string file;
    file += "2" + std::string(119, ' ');
    file += "readme.txt" + std::string(90, ' ');
    file += "12" + std::string(18, ' ');
    file += "setup.ini" + std::string(91, ' ');
    file += "5" + std::string(19, ' ');
    file += "Hello world\n";
    file += "[a]\r\n";
    return file;
}

TEST(PackWriter, FormatsTheWorkedExample)
{
    const std::string expected = WorkedExampleBytes();
    // Checks the handmade bytes before they judge the writer: 3 * 120 + 12 + 5 = 377.
    ASSERT_EQ(expected.size(), 377u);
    EXPECT_EQ(BuildPack({{"readme.txt", "Hello world\n"}, {"setup.ini", "[a]\r\n"}}), expected);
}

TEST(PackWriter, StreamsMemberFilesBehindTheTable)
{
    CScratchDir scratch;
    WriteFile(scratch.path() / "readme.txt", "Hello world\n");
    WriteFile(scratch.path() / "setup.ini", "[a]\r\n");
    const std::string packPath = (scratch.path() / "out.pak").string();

    std::FILE* out = std::fopen(packPath.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    CPackWriter writer(out);
    // The table goes out first with the sizes promised in advance; the data must then follow in
    // the same order and with the same lengths.
    ASSERT_TRUE(writer.WriteTable({{"readme.txt", 12}, {"setup.ini", 5}}));
    for (const char* name : {"readme.txt", "setup.ini"}) {
        std::FILE* source = std::fopen((scratch.path() / name).string().c_str(), "rb");
        ASSERT_NE(source, nullptr);
        // The first letter picks the size declared in the table, 12 for readme.txt and 5 for
        // setup.ini.
        EXPECT_TRUE(writer.AppendData(source, name[0] == 'r' ? 12 : 5));
        std::fclose(source);
    }
    // Closing flushes the buffered bytes, so it has to come before the file is read back, and a
    // failed flush shows up here.
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_EQ(ReadFile(packPath), WorkedExampleBytes());
}

TEST(PackWriter, StreamsAMemberLargerThanItsBlock)
{
    CScratchDir scratch;
    // 300 * 1024 + 17 is 307217 bytes, an odd length, so a copy in blocks of an even size has to
    // handle a shorter last piece.
    const std::string data = PatternBytes(300 * 1024 + 17, 5);
    WriteFile(scratch.path() / "big.bin", data);
    const std::string packPath = (scratch.path() / "out.pak").string();

    std::FILE* out = std::fopen(packPath.c_str(), "wb");
    std::FILE* source = std::fopen((scratch.path() / "big.bin").string().c_str(), "rb");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(source, nullptr);
    CPackWriter writer(out);
    ASSERT_TRUE(writer.WriteTable({{"big.bin", static_cast<std::int64_t>(data.size())}}));
    EXPECT_TRUE(writer.AppendData(source, static_cast<std::int64_t>(data.size())));
    std::fclose(source);
    ASSERT_EQ(std::fclose(out), 0);
    // BuildPack joins the same pack in memory, which gives an expected result that does not pass
    // through AppendData.
    EXPECT_EQ(ReadFile(packPath), BuildPack({{"big.bin", data}}));
}

TEST(PackWriter, FailsWhenTheSourceEndsEarly)
{
    CScratchDir scratch;
    WriteFile(scratch.path() / "short.bin", "abc");
    std::FILE* out = std::tmpfile();
    std::FILE* source = std::fopen((scratch.path() / "short.bin").string().c_str(), "rb");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(source, nullptr);
    CPackWriter writer(out);
    // The source holds 3 bytes and 4 are asked for. A short member must fail, because a reader
    // would take the bytes of the next member to fill the gap.
    EXPECT_FALSE(writer.AppendData(source, 4));
    std::fclose(source);
    std::fclose(out);
}

TEST(PackWriter, RefusesATableThatCannotBeReadBack)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CPackWriter writer(out);
    // The name scanner ends a name at white space, so "a b" would be read back as "a".
    EXPECT_FALSE(writer.WriteTable({{"a b", 1}}));
    // Two members that fit one by one but not together.
    EXPECT_FALSE(writer.WriteTable({{"a", INT32_MAX - 1000}, {"b", 1000}}));
    // Still at offset 0 after both refusals, so the whole table is checked before its first byte
    // is written. In the second one the data alone adds up to INT32_MAX, and the header and two
    // entries come on top.
    EXPECT_EQ(std::ftell(out), 0L) << "nothing is written for a refused table";
    std::fclose(out);
}

// The size is 64 bits wide so that a row can hold a value just above INT32_MAX.
struct EntryCase {
    const char* label;
    std::string name;
    std::int64_t size;
    PackEntryProblem problem;
};

void PrintTo(const EntryCase& c, std::ostream* out)
{
    *out << c.label;
}

class PackEntryCheckTest : public testing::TestWithParam<EntryCase> {};

TEST_P(PackEntryCheckTest, KeepsThePackWellFormed)
{
    const EntryCase& c = GetParam();
    // Looks at one name and one size alone; whether all members fit together is left to
    // WriteTable. That is why a member of INT32_MAX bytes passes here.
    EXPECT_EQ(CheckPackEntry(c.name, c.size), c.problem);
}

// A name may have 99 bytes, not 100, which leaves room in its 100-byte field for the blank that
// ends it. A size of 0 is allowed, and 2147483647 is the last that fits; 2147483648 is
// MemberTooLarge.
INSTANTIATE_TEST_SUITE_P(
    Entries, PackEntryCheckTest,
    testing::Values(
        EntryCase{"Plain", "a.txt", 0, PackEntryProblem::None},
        EntryCase{"NinetyNineBytes", std::string(99, 'n'), 1, PackEntryProblem::None},
        EntryCase{"LargestMember", "a", INT32_MAX, PackEntryProblem::None},
        EntryCase{"Empty", "", 1, PackEntryProblem::EmptyName},
        EntryCase{"HundredBytes", std::string(100, 'n'), 1, PackEntryProblem::NameTooLong},
        EntryCase{"Blank", "a b", 1, PackEntryProblem::WhiteSpaceInName},
        EntryCase{"Tab", "a\tb", 1, PackEntryProblem::WhiteSpaceInName},
        EntryCase{"Newline", "a\n", 1, PackEntryProblem::WhiteSpaceInName},
        EntryCase{"TwoGiB", "a", static_cast<std::int64_t>(INT32_MAX) + 1, PackEntryProblem::MemberTooLarge}),
    unpack_test::CaseLabel());

} // namespace
