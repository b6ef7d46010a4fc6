// The options of the extended calls and the plugin's commands: words, each "/name" or
// "/name=value", names in any case. The plugin hands over one word per option as the
// installer's stack holds them, so a value may hold blanks, quotes, ";" or any other
// character. The extended calls take all their words in one text, separated by blanks; there
// a value that holds blanks is written in double quotes, /title="My Product Setup", with ""
// for a quote inside them. In either form a value that starts with a double quote is the text
// between the quotes, for every kind of option. Each call has a table of the options it
// knows; a word that is not in it, an option given more often than it may be, and a value
// that the option does not take stop the call before it does anything.
//
// A call's table is a list of rows, each the option's spec and where its value goes in the
// call's own options struct (see OptionRow); a new option is one row and one member.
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
        Hex,      // "/name=HEX", exactly max hexadecimal digits in either case
        Text,     // "/name=TEXT" or "/name=\"TEXT\"", any text of min to max bytes (min 1 at least)
        Line,     // as Text, but one line of printable text: no control character (below 0x20,
                  // or 0x7F), since such a value goes into a request header or onto a window
    };
    const char* name = ""; // lower case, without the slash
    Kind kind = Flag;
    unsigned long min = 0;
    unsigned long max = 0;
    unsigned repeats = 1; // how many times the option may be given
};

struct OptionValue {
    unsigned given = 0;             // how many times
    unsigned long number = 0;       // Number
    std::vector<std::string> texts; // Sha256, Hex (the digits in lower case), Text: one per time given
};

struct OptionProblem {
    enum Kind {
        None,
        Unknown,  // not an option of this call, or not "/name[=value]" at all
        Twice,    // the same option again, more often than it may be given
        BadValue, // a value missing, not allowed, not a number, out of range, not the hex digits asked
        Refused,  // a value that a rule of the call's own refuses: textId says why
    } kind = None;
    std::string word;    // the word as given; Refused: what the text names (%1), if anything
    unsigned textId = 0; // Refused: the string-table text that says why
};

// The words of an extended call's option text (null or empty for none): separated by blanks
// and line breaks, except inside a value that begins with a double quote, which runs to its
// closing quote (or to the end of the text when it has none). Each word as written, quotes
// included.
std::vector<std::string> SplitOptionText(const char* text);

// Parses the words, one option each, against the table; `values` gets one entry per spec, in
// the table's order.
OptionProblem ParseCallOptions(const std::vector<std::string>& words, const OptionSpec* specs,
                               std::size_t specCount, std::vector<OptionValue>& values);

// The name of an option word, in lower case without the slash ("/Title=x" gives "title"); empty
// for a word that is no "/name" at all.
std::string OptionWordName(const std::string& word);

// The value of every word that gives the option `name` (lower case, without the slash), in
// their order and unquoted, read as ParseCallOptions reads them: for words that it took
// without a problem, to read one option again from another encoding of the same words.
std::vector<std::string> OptionTexts(const std::vector<std::string>& words, const char* name);

// One row of a call's table: the option's description, and what a given option sets in the
// call's options.
template <typename Options>
struct OptionRow {
    OptionSpec spec;
    void (*store)(const OptionValue& value, Options& options); // run once for an option given
};

// Parses the words against the rows and stores what was given into `options`, which keep
// their defaults for the rest; nothing is stored when the words have a problem.
template <typename Options, std::size_t Count>
OptionProblem ReadCallOptions(const std::vector<std::string>& words, const OptionRow<Options> (&rows)[Count],
                              Options& options)
{
    OptionSpec specs[Count];
    for (std::size_t i = 0; i < Count; ++i) {
        specs[i] = rows[i].spec;
    }
    std::vector<OptionValue> values;
    const OptionProblem problem = ParseCallOptions(words, specs, Count, values);
    if (problem.kind == OptionProblem::None) {
        for (std::size_t i = 0; i < Count; ++i) {
            if (values[i].given != 0) {
                rows[i].store(values[i], options);
            }
        }
    }
    return problem;
}

#endif
