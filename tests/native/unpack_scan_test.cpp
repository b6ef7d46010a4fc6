// The field scanners and the slot reader: what a count, a size or a name reads as.
#include "pack_reader.h"
#include "pack_scan.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using unpack_test::EntrySlot;
using unpack_test::HeaderSlot;

// Views the string's own bytes without copying, so the pointer holds only while the string lives
// and is unchanged. The length travels separately, because several fields contain NUL bytes.
const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

// One row of the number table. The value counts only for rows whose status is Ok; the zeros in the
// other rows are placeholders that the test does not compare.
struct NumberCase {
    const char* label;
    // A string built with an explicit length can hold NULs. The "5\0" "7" literal is split in two
    // so that the 7 does not become part of the octal escape.
    std::string field;
    NumberScanStatus status;
    std::int32_t value;
};

// googletest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.label;
}

class NumberScanTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberScanTest, ReadsAsTheFormatSays)
{
    const NumberCase& c = GetParam();
    const ScannedNumber scanned = ScanPackNumber(Bytes(c.field), c.field.size());
    EXPECT_EQ(scanned.status, c.status);
    if (c.status == NumberScanStatus::Ok) {
        EXPECT_EQ(scanned.value, c.value);
    }
}

// The limits are those of a signed 32-bit number: 2147483647 is Ok and 2147483648 is TooLarge,
// while the negative side reaches one further, to -2147483648. Blank is expected for no bytes or
// only blanks. Twenty NULs give NoDigits instead, since NUL does not count as white space.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberScanTest,
    testing::Values(
        NumberCase{"Plain", "12", NumberScanStatus::Ok, 12},
        NumberCase{"BlankPadded", "12                  ", NumberScanStatus::Ok, 12},
        NumberCase{"LeadingBlanks", "     12     ", NumberScanStatus::Ok, 12},
        NumberCase{"LeadingControlWhiteSpace", "\t\n\v\f\r7", NumberScanStatus::Ok, 7},
        NumberCase{"Zero", "0", NumberScanStatus::Ok, 0},
        NumberCase{"LeadingZeros", "0000000000005", NumberScanStatus::Ok, 5},
        NumberCase{"PlusSign", "+9", NumberScanStatus::Ok, 9},
        NumberCase{"MinusSign", "-9", NumberScanStatus::Ok, -9},
        NumberCase{"StopsAtFirstNonDigit", "34abc", NumberScanStatus::Ok, 34},
        NumberCase{"NulEndsTheDigits", std::string("5\0" "7", 3), NumberScanStatus::Ok, 5},
        NumberCase{"Largest", "2147483647", NumberScanStatus::Ok, 2147483647},
        NumberCase{"Smallest", "-2147483648", NumberScanStatus::Ok, INT32_MIN},
        NumberCase{"OneTooLarge", "2147483648", NumberScanStatus::TooLarge, 0},
        NumberCase{"OneTooSmall", "-2147483649", NumberScanStatus::TooLarge, 0},
        NumberCase{"TwentyDigits", "99999999999999999999", NumberScanStatus::TooLarge, 0},
        NumberCase{"Empty", "", NumberScanStatus::Blank, 0},
        NumberCase{"OnlyBlanks", "      ", NumberScanStatus::Blank, 0},
        NumberCase{"Letters", "abc", NumberScanStatus::NoDigits, 0},
        NumberCase{"SignAlone", "-", NumberScanStatus::NoDigits, 0},
        NumberCase{"TwoSigns", "+-5", NumberScanStatus::NoDigits, 0},
        NumberCase{"BlankAfterSign", "- 5", NumberScanStatus::NoDigits, 0},
        NumberCase{"NulPadding", std::string(20, '\0'), NumberScanStatus::NoDigits, 0}),
    unpack_test::CaseLabel());

// Unlike the number rows, each row's name is compared whatever the status, so an Unended row must
// also give the bytes collected up to the end of the field.
struct NameCase {
    const char* label;
    std::string field;
    NameScanStatus status;
    std::string name;
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.label;
}

class NameScanTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameScanTest, ReadsAsTheFormatSays)
{
    const NameCase& c = GetParam();
    const ScannedName scanned = ScanPackName(Bytes(c.field), c.field.size());
    EXPECT_EQ(scanned.status, c.status);
    EXPECT_EQ(scanned.name, c.name);
}

// Most rows fill the 100-byte name field, such as 10 letters plus 90 blanks. A name needs white
// space behind it to end: 99 bytes and a blank are Ok, 100 bytes without one are Unended. NUL is
// an ordinary name byte, so "a.txt" padded with 95 NULs is Unended too.
INSTANTIATE_TEST_SUITE_P(
    Fields, NameScanTest,
    testing::Values(
        NameCase{"BlankPadded", "readme.txt" + std::string(90, ' '), NameScanStatus::Ok, "readme.txt"},
        NameCase{"LeadingBlanks", "   a.txt" + std::string(92, ' '), NameScanStatus::Ok, "a.txt"},
        NameCase{"EndedByTab", "a.txt\tb", NameScanStatus::Ok, "a.txt"},
        NameCase{"NinetyNineBytes", std::string(99, 'n') + " ", NameScanStatus::Ok, std::string(99, 'n')},
        NameCase{"NulDoesNotEnd", std::string("a\0b c", 5), NameScanStatus::Ok, std::string("a\0b", 3)},
        NameCase{"NoWhiteSpaceInField", std::string(100, 'n'), NameScanStatus::Unended, std::string(100, 'n')},
        NameCase{"NulPaddedName", "a.txt" + std::string(95, '\0'), NameScanStatus::Unended,
                 "a.txt" + std::string(95, '\0')},
        NameCase{"AllBlank", std::string(100, ' '), NameScanStatus::Empty, ""},
        NameCase{"NoBytes", "", NameScanStatus::Empty, ""}),
    unpack_test::CaseLabel());

// Slots read back from a stream: present, absent where the file ends, bad sizes kept apart
// from missing ones.
struct SlotCase {
    const char* label;
    std::string fileAfterHeader;  // the bytes from offset 120 on
    bool present;
    NumberScanStatus sizeStatus;
};

void PrintTo(const SlotCase& c, std::ostream* out)
{
    *out << c.label;
}

class SlotReadTest : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotReadTest, TellsMissingSlotsFromBadOnes)
{
    const SlotCase& c = GetParam();
    // The header slot takes 120 bytes, which puts entry slot 0 at offset 120, where the case's
    // bytes begin.
    const std::string file = HeaderSlot("1") + c.fileAfterHeader;
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // Writing leaves the stream at its end and nothing rewinds it here, so the present rows rely
    // on ReadSlot moving to the slot itself.
    std::fwrite(file.data(), 1, file.size(), stream);
    CPackReader reader(stream);
    const PackSlot slot = reader.ReadSlot(0);
    EXPECT_EQ(slot.present, c.present);
    // For an absent slot the size status is not compared, so Blank in those rows is only a filler.
    if (c.present) {
        EXPECT_EQ(slot.size.status, c.sizeStatus);
    }
    std::fclose(stream);
}

// A slot cut short is still present once a size digit has been read: 101 bytes hold the name field
// and "5". Cut at 100 or 110 bytes, with no digit seen, it is absent. A complete slot with a blank
// size is present but has NoDigits.
INSTANTIATE_TEST_SUITE_P(
    Files, SlotReadTest,
    testing::Values(
        SlotCase{"Complete", EntrySlot("a", "5"), true, NumberScanStatus::Ok},
        SlotCase{"CutRightAfterSizeDigits", EntrySlot("a", "5").substr(0, 101), true, NumberScanStatus::Ok},
        SlotCase{"CompleteWithBlankSize", EntrySlot("a", ""), true, NumberScanStatus::NoDigits},
        SlotCase{"CompleteWithLetterSize", EntrySlot("a", "x1"), true, NumberScanStatus::NoDigits},
        SlotCase{"NoBytes", "", false, NumberScanStatus::Blank},
        SlotCase{"CutInsideName", "abc", false, NumberScanStatus::Blank},
        SlotCase{"CutAtSizeField", EntrySlot("a", "").substr(0, 100), false, NumberScanStatus::Blank},
        SlotCase{"CutInsideBlankSizeField", EntrySlot("a", "").substr(0, 110), false, NumberScanStatus::Blank}),
    unpack_test::CaseLabel());

TEST(PackReader, ReadsNothingAtOrPastTheLargestPackLength)
{
    // A sparse file a little longer than any pack may be.
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(std::fseek(stream, static_cast<long>(INT32_MAX) + 8, SEEK_SET), 0);
    // Seeking past the end does not lengthen a file; writing this byte does. It lands at offset
    // 2147483655.
    ASSERT_EQ(std::fputc('x', stream), 'x');

    CPackReader reader(stream);
    // The sum is made in 64 bits, as INT32_MAX + 1 would overflow a 32-bit int.
    EXPECT_FALSE(reader.SeekTo(static_cast<std::int64_t>(INT32_MAX) + 1));
    EXPECT_FALSE(reader.SeekTo(-1));
    ASSERT_TRUE(reader.SeekTo(static_cast<std::int64_t>(INT32_MAX) - 2));
    char bytes[16];
    // From offset 2147483645 only two bytes, 2147483645 and 2147483646, lie below the limit of
    // 2147483647. The next read gives 0 although the file goes on.
    EXPECT_EQ(reader.Read(bytes, sizeof bytes), 2u);
    EXPECT_EQ(reader.Read(bytes, sizeof bytes), 0u);
    std::fclose(stream);
}

} // namespace
