#include "call_options.h"

#include "ascii_text.h"
#include "decimal_number.h"

#include <cstdint>

namespace {

// At most ten digits: a longer text is no value of any option, leading zeros or not.
bool ParseNumber(const std::string& text, unsigned long min, unsigned long max, unsigned long& value)
{
    std::size_t position = 0;
    std::uint64_t number = 0;
    if (text.size() > 10 || !ReadDecimal(text, position, number) || position != text.size()) {
        return false;
    }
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
        if (!hasValue || !ParseSha256(text, digits)) {
            return false;
        }
        value.texts.push_back(digits);
        return true;
    case OptionSpec::Text:
        if (!hasValue || text.empty() || text.size() < spec.min || text.size() > spec.max) {
            return false;
        }
        value.texts.push_back(text);
        return true;
    }
    return false;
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
    for (std::size_t i = 1; i < word.size() && i < equals; ++i) {
        name += AsciiLower(word[i]);
    }
    for (std::size_t i = 0; i < specCount; ++i) {
        if (name != specs[i].name) {
            continue;
        }
        OptionValue& value = values[i];
        if (value.given >= specs[i].repeats) {
            return OptionProblem::Twice;
        }
        ++value.given;
        const bool hasValue = equals != std::string::npos;
        const std::string text = hasValue ? word.substr(equals + 1) : std::string();
        return TakeValue(specs[i], hasValue, text, value) ? OptionProblem::None : OptionProblem::BadValue;
    }
    return OptionProblem::Unknown;
}

} // namespace

OptionProblem ParseCallOptions(const char* text, const OptionSpec* specs, std::size_t specCount,
                               std::vector<OptionValue>& values)
{
    values.clear();
    values.resize(specCount);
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
