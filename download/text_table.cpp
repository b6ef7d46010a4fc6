#include "text_table.h"

#include "text_names.h"
#include "utf_text.h"

#include <cstdint>

namespace {

// Where the line that starts at `start` ends, and where the next one starts: a line ends at
// LF, at CR LF, or at a CR alone.
std::size_t LineEnd(const std::string& text, std::size_t start, std::size_t& next)
{
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
        next = text.size() + 1;
        return text.size();
    }
    next = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return end;
}

// The number of the line that follows `text`: 1 and one more for each line end in it.
unsigned NextLineNumber(const std::string& text)
{
    unsigned line = 1;
    for (std::size_t start = 0, next = 0; LineEnd(text, start, next) < text.size(); start = next) {
        ++line;
    }
    return line;
}

// UTF-16 LE after its byte-order mark, as UTF-8; false when a unit is no character (or a
// NUL), with `text` holding what came before it.
bool DecodeUtf16(const std::string& bytes, std::string& text)
{
    const auto unitAt = [&](std::size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        if (i + 1 >= bytes.size()) {
            return false;
        }
        std::uint32_t c = unitAt(i);
        if (IsHighSurrogate(c) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
            c = CharacterOfPair(c, unitAt(i + 2));
            i += 2;
        }
        if (c == 0 || !IsUnicodeCharacter(c)) {
            return false;
        }
        AppendUtf8Char(c, text);
    }
    return true;
}

// UTF-8 without its byte-order mark; false when bytes are no character (or a NUL), with
// `text` holding what came before them.
bool DecodeUtf8(const std::string& bytes, std::string& text)
{
    const std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::uint32_t c = 0;
    for (std::size_t i = start; i < bytes.size();) {
        if (bytes[i] == '\0' || !ReadUtf8Char(bytes, i, c)) {
            text = bytes.substr(start, i - start);
            return false;
        }
    }
    text = bytes.substr(start);
    return true;
}

// The table as UTF-8 without its byte-order mark, checked; false with the line of the
// first byte that is no character.
bool DecodeTable(const std::string& bytes, std::string& text, unsigned& badLine)
{
    text.clear();
    const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    if (utf16 ? DecodeUtf16(bytes, text) : DecodeUtf8(bytes, text)) {
        return true;
    }
    badLine = NextLineNumber(text);
    return false;
}

// The longest text a table may give: longer is no label, caption or message a window can
// show whole (the dialog's boxes grow with their text).
constexpr std::size_t kMaxTableTextCharacters = 1024;

// The characters of UTF-8 text: every byte that does not continue a character.
std::size_t CharacterCount(const std::string& text)
{
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Which of the formatter's placeholders a text holds: bit 0 for %1, bit 1 for %2. Read as
// the formatter reads it, so "%12" holds %1 and "%%1" holds %1 too.
unsigned Placeholders(const std::string& text)
{
    // Only presence is recorded, so a translation may reorder or repeat %1 and %2 freely.
    unsigned found = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%' && (text[i + 1] == '1' || text[i + 1] == '2')) {
            found |= text[i + 1] == '1' ? 1u : 2u;
            ++i;
        }
    }
    return found;
}

// One line that says something; its problem, or None with the text stored.
TextTableProblem::Kind ReadLine(const std::string& line, const CTextSource& english,
                                TextTableTexts& texts)
{
    const std::size_t equals = line.find('=');
    std::size_t nameEnd = equals;
    while (nameEnd > 0 && nameEnd != std::string::npos && IsBlank(line[nameEnd - 1])) {
        --nameEnd;
    }
    std::size_t nameStart = 0;
    while (nameStart < line.size() && IsBlank(line[nameStart])) {
        ++nameStart;
    }
    if (equals == std::string::npos || nameEnd <= nameStart) {
        return TextTableProblem::BadLine;
    }
    unsigned id = 0;
    if (!FindTextId(line.substr(nameStart, nameEnd - nameStart), id)) {
        return TextTableProblem::UnknownName;
    }
    std::size_t textStart = equals + 1;
    while (textStart < line.size() && IsBlank(line[textStart])) {
        ++textStart;
    }
    const std::string text = line.substr(textStart);
    if (CharacterCount(text) > kMaxTableTextCharacters) {
        return TextTableProblem::BadLine;
    }
    if (Placeholders(text) != Placeholders(english.LoadText(id))) {
        return TextTableProblem::Placeholders;
    }
    for (const auto& given : texts) {
        if (given.first == id) {
            return TextTableProblem::NameTwice;
        }
    }
    texts.emplace_back(id, text);
    return TextTableProblem::None;
}

} // namespace

TextTableProblem ReadTextTable(const std::string& bytes, const CTextSource& english,
                               TextTableTexts& texts)
{
    texts.clear();
    TextTableProblem problem;
    std::string text;
    if (!DecodeTable(bytes, text, problem.line)) {
        problem.kind = TextTableProblem::NotText;
        return problem;
    }
    std::size_t next = 0;
    for (std::size_t start = 0; start <= text.size(); start = next) {
        ++problem.line;
        const std::string line = text.substr(start, LineEnd(text, start, next) - start);
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) {
            ++first;
        }
        if (first == line.size() || line[first] == '#' || line[first] == ';') {
            continue;
        }
        problem.kind = ReadLine(line, english, texts);
        if (problem.kind != TextTableProblem::None) {
            texts.clear();
            return problem;
        }
    }
    problem.line = 0;
    return problem;
}

std::string CTranslatedTextSource::LoadText(unsigned id) const
{
    // A given text wins even when it is empty.
    for (const auto& given : m_texts) {
        if (given.first == id) {
            return given.second;
        }
    }
    return m_base.LoadText(id);
}

bool CTranslatedTextSource::Gives(unsigned id) const
{
    for (const auto& given : m_texts) {
        if (given.first == id) {
            return true;
        }
    }
    return false;
}
