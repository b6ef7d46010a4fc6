#include "authenticode_subject.h"

#include "ascii_text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

struct ShortName {
    const char* name;
    const char* type;
};

// The names Windows's certificate viewer shows first: SubjectText writes the first name of
// a type.
const ShortName kShortNames[] = {
    {"CN", "2.5.4.3"},      {"SERIALNUMBER", "2.5.4.5"}, {"C", "2.5.4.6"},  {"L", "2.5.4.7"},
    {"S", "2.5.4.8"},       {"ST", "2.5.4.8"},           {"STREET", "2.5.4.9"}, {"O", "2.5.4.10"},
    {"OU", "2.5.4.11"},     {"T", "2.5.4.12"},           {"DC", "0.9.2342.19200300.100.1.25"},
    {"E", "1.2.840.113549.1.9.1"},
};

bool IsDottedIdentifier(std::string_view text)
{
    bool digitBefore = false;
    for (const char c : text) {
        if (c == '.' && digitBefore) {
            digitBefore = false;
        } else if (c >= '0' && c <= '9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return digitBefore && text.find('.') != std::string_view::npos;
}

// The identifier that a TYPE word stands for; empty when none.
std::string TypeOfWord(std::string_view word)
{
    for (const ShortName& entry : kShortNames) {
        if (EqualsIgnoringAsciiCase(word, entry.name)) {
            return entry.type;
        }
    }
    return IsDottedIdentifier(word) ? std::string(word) : std::string();
}

// The value at text[position] up to the next comma outside quotes, or the end; moves
// position past it. False with the problem for an unended quote or text after a quote.
bool ReadValue(std::string_view text, std::size_t& position, std::string& value, SubjectRuleProblem& problem)
{
    while (position < text.size() && IsSpaceOrTab(text[position])) {
        ++position;
    }
    value.clear();
    if (position < text.size() && text[position] == '"') {
        for (++position;; ++position) {
            if (position >= text.size()) {
                problem = SubjectRuleProblem::UnendedQuote;
                return false;
            }
            if (text[position] == '"' && (position + 1 >= text.size() || text[position + 1] != '"')) {
                break;
            }
            position += text[position] == '"' ? 1 : 0; // "" is one quote
            value += text[position];
        }
        ++position;
        while (position < text.size() && IsSpaceOrTab(text[position])) {
            ++position;
        }
        if (position < text.size() && text[position] != ',') {
            problem = SubjectRuleProblem::TextAfterQuote;
            return false;
        }
        return true;
    }
    const std::size_t end = std::min(text.find(',', position), text.size());
    value = std::string(TrimSpaceAndTab(text.substr(position, end - position)));
    if (value.find('"') != std::string::npos) {
        problem = SubjectRuleProblem::QuoteInside;
        return false;
    }
    position = end;
    return true;
}

bool NeedsQuotes(const std::string& value)
{
    return value.empty() || value.find_first_of(",\"") != std::string::npos || IsSpaceOrTab(value.front()) ||
           IsSpaceOrTab(value.back());
}

} // namespace

bool ParseSubjectRule(std::string_view text, std::vector<NameAttribute>& rule, SubjectRuleProblem& problem)
{
    rule.clear();
    std::size_t position = 0;
    while (true) {
        const std::size_t equals = text.find('=', position);
        if (equals == std::string_view::npos) {
            problem = rule.empty() && TrimSpaceAndTab(text).empty() ? SubjectRuleProblem::Empty
                                                                    : SubjectRuleProblem::NoEquals;
            return false;
        }
        const std::string_view word = TrimSpaceAndTab(text.substr(position, equals - position));
        NameAttribute attribute{TypeOfWord(word), std::string()};
        if (attribute.type.empty()) {
            problem = SubjectRuleProblem::UnknownType;
            return false;
        }
        position = equals + 1;
        if (!ReadValue(text, position, attribute.value, problem)) {
            return false;
        }
        if (attribute.value.empty()) {
            problem = SubjectRuleProblem::EmptyValue;
            return false;
        }
        rule.push_back(std::move(attribute));
        if (position >= text.size()) {
            return true;
        }
        ++position; // the comma
    }
}

const char* SubjectRuleProblemText(SubjectRuleProblem problem)
{
    static const char* const kTexts[] = {
        "",
        "the subject is empty",
        "an attribute without '='",
        "an attribute type that is neither a known short name nor a dotted identifier",
        "an attribute with an empty value",
        "a quoted value is not ended by a quote",
        "text after a quoted value",
        "a quote inside a value that is not in quotes",
    };
    return kTexts[static_cast<int>(problem)];
}

bool SubjectHolds(const std::vector<NameAttribute>& signer, const std::vector<NameAttribute>& rule)
{
    for (const NameAttribute& wanted : rule) {
        bool found = false;
        for (const NameAttribute& attribute : signer) {
            found = found || attribute == wanted;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

std::string SubjectText(const std::vector<NameAttribute>& subject)
{
    std::string text;
    for (const NameAttribute& attribute : subject) {
        const char* name = attribute.type.c_str();
        for (std::size_t i = std::size(kShortNames); i-- > 0;) {
            name = attribute.type == kShortNames[i].type ? kShortNames[i].name : name;
        }
        text += text.empty() ? "" : ", ";
        text += name;
        text += '=';
        if (!NeedsQuotes(attribute.value)) {
            text += attribute.value;
            continue;
        }
        text += '"';
        for (const char c : attribute.value) {
            if (c == '"') {
                text += '"'; // a quote inside is written twice
            }
            text += c;
        }
        text += '"';
    }
    return text;
}
