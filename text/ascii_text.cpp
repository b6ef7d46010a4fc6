/*
 * Classifies, trims and compares text by plain character values, so no locale changes a result; a
 * trimmed view still points into the caller's buffer.
 */
#include "ascii_text.h"

#include <cstddef>

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool IsBlankOrLineBreak(char c)
{
    return IsSpaceOrTab(c) || c == '\r' || c == '\n';
}

std::string_view TrimSpaceAndTab(std::string_view text)
{
    // Text of blanks alone is emptied here, and front() on an empty view is undefined.
    while (!text.empty() && IsSpaceOrTab(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpaceOrTab(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Equal sizes keep b[i] in range below.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}
