// The message formatter and the text builders of the download's progress display.
#include "builtin_text_source.h"
#include "message_format.h"
#include "progress_text.h"
#include "string_ids.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Expected strings below repeat this source's wording, including unit names and the product name
// in the captions, so editing a built-in text means editing the rows that quote it.
const CBuiltInTextSource kTexts;

struct FormatCase {
    const char* pattern;
    const char* arg1;
    const char* arg2;
    const char* expected;
};

TEST(MessageFormat, FillsPlaceholdersAndCopiesEveryOtherPercentSign)
{
    // A percent sign is special only when the very next character is 1 or 2. In "%1% of %2
    // Completed" the second sign is followed by a blank and is copied. In "%%1" the first sign is
    // followed by another sign and copied, then "%1" becomes "A", which gives "%A". A doubled sign
    // is not an escape as it is in printf, so "100%%" keeps both.
    const FormatCase cases[] = {
        {"%1% of %2 Completed", "25", "Corvane Components", "25% of Corvane Components Completed"},
        {"%2 before %1", "A", "B", "B before A"},
        {"%1%1", "A", "B", "AA"},
        {"%12", "A", "B", "A2"},           // one digit per placeholder
        {"%0 %3 %9", "A", "B", "%0 %3 %9"}, // no such placeholders: copied
        {"100%%", "A", "B", "100%%"},
        {"%%1", "A", "B", "%A"},
        {"ends in %", "A", "B", "ends in %"},
        {"%", "A", "B", "%"},
        {"% 1 %x", "A", "B", "% 1 %x"},
        {"", "A", "B", ""},
        {"only %2", "A", "", "only "},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatMessageText(c.pattern, c.arg1, c.arg2), c.expected) << c.pattern;
    }
}

TEST(MessageFormat, DoesNotScanArgumentTexts)
{
    // A status text from the server may hold "%1" or "%2" itself.
    EXPECT_EQ(FormatMessageText("Redirecting to %1", "http://h/a%2b%1"),
              "Redirecting to http://h/a%2b%1");
    // Replacing in two passes would turn the inserted "%2" into "x" and give "x and x". The
    // expected text therefore pins a single walk over the pattern in which inserted text is not
    // looked at again.
    EXPECT_EQ(FormatMessageText("%1 and %2", "%2", "x"), "%2 and x");
}

TEST(MessageFormat, TextWithoutPlaceholderComesOutUnchanged)
{
    const std::string text = kTexts.LoadText(IDS_NO_VALID_HTTP_RESPONSE);
    // Without this check a missing text would pass the comparison below, because formatting an
    // empty pattern gives an empty text too.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(FormatMessageText(text, "12029"), text);
}

TEST(BuiltInTextSource, UnknownIdGivesEmptyText)
{
    // Neither number has a text in the built-in source. A caller learns this from the empty
    // string, not from an exception.
    EXPECT_EQ(kTexts.LoadText(122), "");
    EXPECT_EQ(kTexts.LoadText(0), "");
}

TEST(ProgressText, SizeTexts)
{
    // The unit is chosen from the byte count before rounding: below 1024 plain bytes, below
    // 1048576 KB with one decimal, from there on MB with two. So 1048575 stays in KB although it
    // rounds to "1024.0 KB", and 120000 / 1024 = 117.19 shows as "117.2 KB". MB is the largest
    // unit, even for the largest 64-bit count.
    const struct {
        std::uint64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 Bytes"},
        {1, "1 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {120000, "117.2 KB"},
        {300000, "293.0 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.00 MB"},
        {1200000, "1.14 MB"},
        {4294967295u, "4096.00 MB"},
        // Past 32 bits the count is not cut to its low bits.
        {4294967296u, "4096.00 MB"},
        {12000000000u, "11444.09 MB"},
        {UINT64_MAX, "17592186044416.00 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSizeText(kTexts, c.bytes), c.expected) << c.bytes;
    }
}

TEST(ProgressText, DurationTexts)
{
    // Minutes are the largest unit, so 3661 seconds give 61 min 1 sec and not an hour. The seconds
    // part is dropped when it is zero and there are minutes, while a duration of 0 still shows "0
    // sec". The last row is 71582788 * 60 + 15 = 4294967295.
    const struct {
        std::uint32_t seconds;
        const char* expected;
    } cases[] = {
        {0, "0 sec"},
        {59, "59 sec"},
        {60, "1 min"},
        {61, "1 min 1 sec"},
        {119, "1 min 59 sec"},
        {120, "2 min"},
        {3600, "60 min"},
        {3661, "61 min 1 sec"},
        {UINT32_MAX, "71582788 min 15 sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDurationText(kTexts, c.seconds), c.expected) << c.seconds;
    }
}

TEST(ProgressText, RateTexts)
{
    // The rate is in KB per second, and its form is chosen before rounding. Below 1 it is
    // multiplied by 1024 and shown in bytes: 0.9999 gives 1023.9, hence "1024 Bytes/Sec". From 1
    // to below 10 it has two decimals, and from 10 on none, so 180000 / 1100 = 163.6 shows as 164.
    const struct {
        double rate;
        const char* expected;
    } cases[] = {
        {0.0, "0 Bytes/Sec"},
        {0.5, "512 Bytes/Sec"},
        {0.9999, "1024 Bytes/Sec"},
        {1.0, "1.00 KB/Sec"},
        {2.5, "2.50 KB/Sec"},
        {9.99, "9.99 KB/Sec"},
        {9.999, "10.00 KB/Sec"}, // still below 10: the two-decimal form
        {10.0, "10 KB/Sec"},
        {100.0, "100 KB/Sec"},
        {180000.0 / 1100.0, "164 KB/Sec"},
        {123.456, "123 KB/Sec"},
        {1e20, "100000000000000000000 KB/Sec"}, // no digits lost to a short buffer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRateText(kTexts, c.rate), c.expected) << c.rate;
    }
}

TEST(ProgressText, TimeLeftLines)
{
    // The arguments are seconds left, bytes copied and bytes in total. Both sizes pick their unit
    // on their own, which is why one line can read "500 Bytes of 1.5 KB".
    EXPECT_EQ(FormatTimeLeftText(kTexts, 10, 120000, 1200000),
              "10 sec (117.2 KB of 1.14 MB copied)");
    EXPECT_EQ(FormatTimeLeftText(kTexts, 0, 1200000, 1200000),
              "0 sec (1.14 MB of 1.14 MB copied)");
    EXPECT_EQ(FormatTimeLeftText(kTexts, 61, 500, 1536), "1 min 1 sec (500 Bytes of 1.5 KB copied)");
    EXPECT_EQ(FormatTimeLeftText(kTexts, 600, 6000000000u, 12000000000u),
              "10 min (5722.05 MB of 11444.09 MB copied)");
}

TEST(ProgressText, PercentCaptions)
{
    const struct {
        int percent;
        const char* expected;
    } cases[] = {
        {0, "0% of Corvane Components Completed"},
        {25, "25% of Corvane Components Completed"},
        {100, "100% of Corvane Components Completed"},
        {150, "150% of Corvane Components Completed"}, // shown as given
        {-1, "-1% of Corvane Components Completed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPercentCaption(kTexts, c.percent), c.expected) << c.percent;
    }
}

} // namespace
