// The publisher rule of a signed executable: "the signer's subject holds SUBJECT".
//
// A subject is a list of attributes, each a type (an object identifier such as 2.5.4.10 for
// the organisation) and a text value. SUBJECT is written as certificate viewers show a name,
// "TYPE=VALUE" separated by commas: `O=Acme Corp`, `CN=Acme Code Signing, O=Acme Corp, C=DE`.
// TYPE is a short name in any case (CN, O, OU, C, L, S or ST, STREET, T, SERIALNUMBER, DC, E)
// or a dotted identifier; blanks around the words are left out; a VALUE with a comma, a
// quote or a blank at either end is written in double quotes, with "" for a quote inside.
//
// The signer's subject holds SUBJECT when every attribute of SUBJECT is among the signer's
// attributes: the same type, and the same value byte for byte (case included). A publisher's
// name is registered exactly, and a looser match would let a look-alike through. Attributes
// of the signer that SUBJECT does not name are not looked at, so `O=Acme Corp` holds for
// every certificate issued to that organisation.
#ifndef INSTALLHELPER_AUTHENTICODE_SUBJECT_H
#define INSTALLHELPER_AUTHENTICODE_SUBJECT_H

#include <string>
#include <string_view>
#include <vector>

struct NameAttribute {
    std::string type;  // dotted object identifier, "2.5.4.10"
    std::string value; // UTF-8

    bool operator==(const NameAttribute& other) const { return type == other.type && value == other.value; }
};

// What keeps a text from being SUBJECT.
enum class SubjectRuleProblem {
    None,
    Empty,          // no attribute at all
    NoEquals,       // an attribute without '='
    UnknownType,    // a type that is neither a short name nor a dotted identifier
    EmptyValue,     // an attribute with an empty value
    UnendedQuote,   // a quoted value without its closing quote
    TextAfterQuote, // text between a quoted value and the next comma
    QuoteInside,    // a quote inside a value that is not in quotes
};

// Reads SUBJECT; false with `problem` saying what is wrong. The download only needs to know
// that a rule is refused (the option's bad value); the words are for whoever shows them.
bool ParseSubjectRule(std::string_view text, std::vector<NameAttribute>& rule, SubjectRuleProblem& problem);
const char* SubjectRuleProblemText(SubjectRuleProblem problem);

inline bool ParseSubjectRule(std::string_view text, std::vector<NameAttribute>& rule, std::string& problem)
{
    SubjectRuleProblem found = SubjectRuleProblem::None;
    const bool read = ParseSubjectRule(text, rule, found);
    problem = SubjectRuleProblemText(found);
    return read;
}

bool SubjectHolds(const std::vector<NameAttribute>& signer, const std::vector<NameAttribute>& rule);

// A subject as SUBJECT is written, with the short names where the type has one, for error
// texts; ParseSubjectRule reads it back to the same attributes (unless one has an empty
// value, which a rule cannot name).
std::string SubjectText(const std::vector<NameAttribute>& subject);

#endif
