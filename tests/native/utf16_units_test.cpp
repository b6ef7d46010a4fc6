// The UTF-16 rules behind the wide calls: a text with an unpaired surrogate is refused, and
// an error text is cut between characters, never inside a surrogate pair.
#include "utf16_units.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16Units, WellFormedOnlyWithEverySurrogatePaired)
{
    const struct {
        std::u16string text;
        bool wellFormed;
    } cases[] = {
        {u"", true},
        {u"plain", true},
        {u"C:\\Install\u03A9\\", true},
        {u"\U0001F600", true},
        {u"a\U0001F600b\U00010000", true},
        {std::u16string(1, 0xD800), false},
        {u"C:\\" + std::u16string(1, 0xD800) + u"\\", false},
        {std::u16string(1, 0xDC00) + u"x", false},
        {u"x" + std::u16string(1, 0xDBFF), false},
        {std::u16string{0xDC00, 0xD800}, false},
        {std::u16string{0xD800, 0xD800, 0xDC00}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWellFormedUtf16(c.text.data(), c.text.size()), c.wellFormed)
            << "case " << (&c - cases);
    }
}

TEST(Utf16Units, CutEndsBetweenCharacters)
{
    const std::u16string text = u"ab\U0001F600c";  // a b <high> <low> c
    const struct {
        std::size_t room;
        std::size_t length;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {100, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16CutLength(text.data(), text.size(), c.room), c.length) << "room " << c.room;
    }
    const std::u16string lone = u"a" + std::u16string(1, 0xD800) + u"b";
    EXPECT_EQ(Utf16CutLength(lone.data(), lone.size(), 2), 2u) << "a lone surrogate is no pair to keep whole";
}

} // namespace
