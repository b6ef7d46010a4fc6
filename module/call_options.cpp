/*
 * Splits an option text into words at blanks and line breaks and holds each one against the
 * caller's table. A word that matches the spec at index i fills the value at index i. The first
 * bad word ends the parse and is returned with its kind of problem; entries filled before it stay
 * filled, so the values count only when the kind is None.
 */
#include "call_options.h"

#include "ascii_text.h"

namespace {

bool ParseNumber(const std::string& text, unsigned long min, unsigned long max, unsigned long& value)
{
    // Ten characters hold 4294967295, the largest 32-bit number, and keep the sum far inside 64
    // bits. Leading zeros count too: "00000000001" has eleven characters and is refused.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    unsigned long long number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<unsigned long long>(c - '0');
    }
    // Compared while still 64 bits wide: narrowed first, 4294967296 would become 0 in a 32-bit
    // long and could pass.
    if (number < min || number > max) {
        return false;
    }
    value = static_cast<unsigned long>(number);
    return true;
}

bool ParseSha256(const std::string& text, std::string& digits)
{
    if (text.size() != 64) {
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

// One word against the table.
OptionProblem::Kind TakeWord(const std::string& word, const OptionSpec* specs, std::size_t specCount,
                             std::vector<OptionValue>& values)
{
    if (word.size() < 2 || word[0] != '/') {
        return OptionProblem::Unknown;
    }
    const std::size_t equals = word.find('=');
    std::string name;
    // Without '=', equals is npos, larger than any index, so the word's end stops the loop.
    // "/Name=3" gives "name".
    for (std::size_t i = 1; i < word.size() && i < equals; ++i) {
        name += AsciiLower(word[i]);
    }
    for (std::size_t i = 0; i < specCount; ++i) {
        if (name != specs[i].name) {
            continue;
        }
        OptionValue& value = values[i];
        if (value.given) {
            return OptionProblem::Twice;
        }
        value.given = true;
        const bool hasValue = equals != std::string::npos;
        // Only the first '=' splits, so a value may contain more of them. "/name=" has a value, an
        // empty one, which all three kinds refuse.
        const std::string text = hasValue ? word.substr(equals + 1) : std::string();
        switch (specs[i].kind) {
        case OptionSpec::Flag:
            return hasValue ? OptionProblem::BadValue : OptionProblem::None;
        case OptionSpec::Number:
            return hasValue && ParseNumber(text, specs[i].min, specs[i].max, value.number) ? OptionProblem::None
                                                                                          : OptionProblem::BadValue;
        case OptionSpec::Sha256:
            return hasValue && ParseSha256(text, value.text) ? OptionProblem::None : OptionProblem::BadValue;
        }
    }
    return OptionProblem::Unknown;
}

} // namespace

OptionProblem ParseCallOptions(const char* text, const OptionSpec* specs, std::size_t specCount,
                               std::vector<OptionValue>& values)
{
    // One fresh entry per spec, made even for a null text: TakeWord indexes into them, and a mark
    // left from an earlier parse would read as Twice.
    values.assign(specCount, OptionValue());
    OptionProblem problem;
    if (text == nullptr) {
        return problem;
    }
    const std::string options(text);
    std::size_t i = 0;
    while (i < options.size()) {
        while (i < options.size() && IsBlankOrLineBreak(options[i])) {
            ++i;
        }
        std::size_t end = i;
        while (end < options.size() && !IsBlankOrLineBreak(options[end])) {
            ++end;
        }
        // Only blanks were left after the last word.
        if (end == i) {
            break;
        }
        const std::string word = options.substr(i, end - i);
        problem.kind = TakeWord(word, specs, specCount, values);
        if (problem.kind != OptionProblem::None) {
            problem.word = word;
            return problem;
        }
        i = end;
    }
    return problem;
}
