#include "call_options.h"

#include "ascii_text.h"
#include "decimal_number.h"

#include <algorithm>
#include <cstdint>

namespace {

// At most ten digits: a longer text is no value of any option, leading zeros or not.
bool ParseNumber(const std::string& text, unsigned long min, unsigned long max, unsigned long& value)
{
    std::uint64_t number = 0;
    if (text.size() > 10 || !ParseDecimal(text, number)) {
        return false;
    }
    if (number < min || number > max) {
        return false;
    }
    value = static_cast<unsigned long>(number);
    return true;
}

// Exactly `count` hexadecimal digits in either case, into `digits` in lower case.
bool ParseHexDigits(const std::string& text, std::size_t count, std::string& digits)
{
    if (text.size() != count) {
        return false;
    }
    digits.clear();
    for (const char c : text) {
        const char lower = AsciiLower(c);
        if (!((lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'f'))) {
            return false;
        }
        digits += lower;
    }
    return true;
}

// A value written in double quotes: the text between them, with each doubled quote inside
// standing for one. False when the quotes are not closed, or something follows them.
bool Unquote(const std::string& quoted, std::string& text)
{
    text.clear();
    std::size_t i = 1;
    while (i < quoted.size()) {
        if (quoted[i] != '"') {
            text += quoted[i++];
        } else if (i + 1 < quoted.size() && quoted[i + 1] == '"') {
            text += '"';
            i += 2;
        } else {
            return i + 1 == quoted.size();
        }
    }
    return false;
}

bool IsControlCharacter(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool TakeText(const OptionSpec& spec, bool hasValue, const std::string& text, OptionValue& value)
{
    if (!hasValue || text.empty() || text.size() < spec.min || text.size() > spec.max) {
        return false;
    }
    // A line break in a header value would start a header line of its own; a control
    // character on a window or in a server's log is no text either.
    if (spec.kind == OptionSpec::Line && std::any_of(text.begin(), text.end(), IsControlCharacter)) {
        return false;
    }
    value.texts.push_back(text);
    return true;
}

// The value of one option's word against its spec.
bool TakeValue(const OptionSpec& spec, bool hasValue, const std::string& text, OptionValue& value)
{
    std::string digits;
    switch (spec.kind) {
    case OptionSpec::Flag:
        return !hasValue;
    case OptionSpec::Number:
        return hasValue && ParseNumber(text, spec.min, spec.max, value.number);
    case OptionSpec::Sha256:
    case OptionSpec::Hex:
        if (!hasValue || !ParseHexDigits(text, spec.kind == OptionSpec::Sha256 ? 64 : spec.max, digits)) {
            return false;
        }
        value.texts.push_back(digits);
        return true;
    case OptionSpec::Text:
    case OptionSpec::Line:
        return TakeText(spec, hasValue, text, value);
    }
    return false;
}

// The name of an option word, in lower case without the slash; empty for a word that is
// no "/name" at all.
std::string WordName(const std::string& word)
{
    std::string name;
    if (word.size() < 2 || word[0] != '/') {
        return name;
    }
    const std::size_t equals = word.find('=');
    for (std::size_t i = 1; i < word.size() && i < equals; ++i) {
        name += AsciiLower(word[i]);
    }
    return name;
}

// The value of an option word, unquoted; false when its quotes are broken.
bool WordValue(const std::string& word, bool& hasValue, std::string& text)
{
    const std::size_t equals = word.find('=');
    hasValue = equals != std::string::npos;
    text = hasValue ? word.substr(equals + 1) : std::string();
    return text.empty() || text[0] != '"' || Unquote(word.substr(equals + 1), text);
}

// One word against the table.
OptionProblem::Kind TakeWord(const std::string& word, const OptionSpec* specs, std::size_t specCount,
                             std::vector<OptionValue>& values)
{
    const std::string name = WordName(word);
    for (std::size_t i = 0; i < specCount && !name.empty(); ++i) {
        if (name != specs[i].name) {
            continue;
        }
        OptionValue& value = values[i];
        if (value.given >= specs[i].repeats) {
            return OptionProblem::Twice;
        }
        ++value.given;
        bool hasValue = false;
        std::string text;
        if (!WordValue(word, hasValue, text)) {
            return OptionProblem::BadValue;
        }
        return TakeValue(specs[i], hasValue, text, value) ? OptionProblem::None : OptionProblem::BadValue;
    }
    return OptionProblem::Unknown;
}

// Where the word that starts at `start` ends: at the next blank, except inside a value
// that begins with a double quote, which runs to its closing quote ("" stands for a quote
// within it), or to the end of the text when it has none.
std::size_t WordEnd(const std::string& options, std::size_t start)
{
    std::size_t end = start;
    const std::size_t equals = options.find('=', start);
    while (end < options.size() && !IsBlankOrLineBreak(options[end])) {
        if (end == equals && end + 1 < options.size() && options[end + 1] == '"') {
            end += 2;
            while (end < options.size()) {
                if (options[end] == '"' && (end + 1 == options.size() || options[end + 1] != '"')) {
                    break;
                }
                end += options[end] == '"' ? 2 : 1;
            }
            if (end >= options.size()) {
                return options.size();
            }
        }
        ++end;
    }
    return end;
}

} // namespace

std::vector<std::string> SplitOptionText(const char* text)
{
    std::vector<std::string> words;
    if (text == nullptr) {
        return words;
    }
    const std::string options(text);
    std::size_t i = 0;
    while (i < options.size()) {
        while (i < options.size() && IsBlankOrLineBreak(options[i])) {
            ++i;
        }
        const std::size_t end = WordEnd(options, i);
        if (end == i) {
            break;
        }
        words.push_back(options.substr(i, end - i));
        i = end;
    }
    return words;
}

OptionProblem ParseCallOptions(const std::vector<std::string>& words, const OptionSpec* specs,
                               std::size_t specCount, std::vector<OptionValue>& values)
{
    values.clear();
    values.resize(specCount);
    OptionProblem problem;
    for (const std::string& word : words) {
        problem.kind = TakeWord(word, specs, specCount, values);
        if (problem.kind != OptionProblem::None) {
            problem.word = word;
            return problem;
        }
    }
    return problem;
}

std::string OptionWordName(const std::string& word)
{
    return WordName(word);
}

std::vector<std::string> OptionTexts(const std::vector<std::string>& words, const char* name)
{
    std::vector<std::string> texts;
    for (const std::string& word : words) {
        bool hasValue = false;
        std::string value;
        if (WordName(word) == name && WordValue(word, hasValue, value) && hasValue) {
            texts.push_back(value);
        }
    }
    return texts;
}
