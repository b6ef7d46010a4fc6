/*
 * Builds the short server answer for error texts, trimming the phrase before it is cut and
 * cleaned.
 */
#include "server_answer.h"

#include "decimal_number.h"

#include <cstdint>

std::string ServerAnswerText(unsigned status, const std::string& reasonPhrase)
{
    const std::size_t first = reasonPhrase.find_first_not_of(" \t");
    const std::size_t last = reasonPhrase.find_last_not_of(" \t");
    std::string phrase;
    if (first != std::string::npos) {
        for (std::size_t i = first; i <= last && phrase.size() < kMaxReasonPhraseLength; ++i) {
            const unsigned char c = static_cast<unsigned char>(reasonPhrase[i]);
            // Replaces byte by byte, so a two-byte UTF-8 letter becomes two question marks and
            // each counts toward the limit.
            phrase += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    const std::string code = DecimalText(static_cast<std::int32_t>(status));
    return phrase.empty() ? code : code + " " + phrase;
}
