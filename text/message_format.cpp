#include "message_format.h"

std::string FormatMessageText(const std::string& pattern, const std::string& arg1,
                              const std::string& arg2)
{
    std::string text;
    text.reserve(pattern.size() + arg1.size() + arg2.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size()) {
            const char next = pattern[i + 1];
            if (next == '1' || next == '2') {
                text += next == '1' ? arg1 : arg2;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}
