// The options of the extended calls: words separated by blanks, each "/name" or
// "/name=value", names in any case. Each call has a table of the options it knows; a word
// that is not in it, an option given twice, and a value that the option does not take stop
// the call before it does anything.
#ifndef INSTALLHELPER_CALL_OPTIONS_H
#define INSTALLHELPER_CALL_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

struct OptionSpec {
    enum Kind {
        Flag,     // "/name" alone
        Number,   // "/name=N", a decimal number from min to max
        Sha256,   // "/name=HEX", 64 hexadecimal digits in either case
    };
    const char* name; // lower case, without the slash
    Kind kind;
    unsigned long min;
    unsigned long max;
};

struct OptionValue {
    bool given = false;
    unsigned long number = 0; // Number
    std::string text;         // Sha256: the digits in lower case
};

struct OptionProblem {
    enum Kind {
        None,
        Unknown,  // not an option of this call, or not "/name[=value]" at all
        Twice,    // the same option again
        BadValue, // a value missing, not allowed, not a number, out of range, not 64 hex digits
    } kind = None;
    std::string word; // the word as given
};

// Parses `text` (ASCII; null or empty for none) against the table; `values` gets one entry
// per spec, in the table's order.
OptionProblem ParseCallOptions(const char* text, const OptionSpec* specs, std::size_t specCount,
                               std::vector<OptionValue>& values);

#endif
