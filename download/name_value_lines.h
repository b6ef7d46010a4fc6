// The lines of the small text files that signing uses (signature files, key files): each
// line a name, one space and a value. The files' own rules (which names, in which order,
// what values) are in their readers; this is the part they share.
#ifndef INSTALLHELPER_NAME_VALUE_LINES_H
#define INSTALLHELPER_NAME_VALUE_LINES_H

#include <cstddef>
#include <string>
#include <string_view>

struct NameValueLine {
    std::string_view name;  // the bytes before the first space: never empty
    std::string_view value; // the bytes after it, up to the line's end (may be empty)
};

// What is wrong with the lines, and where (the index of the line, from 0).
struct LinesProblem {
    const char* what = nullptr; // null when nothing is
    std::size_t line = 0;
};

// Splits `text` into at most `maxLines` lines (into `lines`, `count` of them), each ended
// by LF or by CR LF (the last line's end may be missing), and each line at its first
// space. Says what is wrong with a CR that no LF follows, an empty line, a line that starts
// with a space or holds none, and one line more than `maxLines`; nothing else is judged here.
LinesProblem SplitNameValueLines(std::string_view text, NameValueLine* lines, std::size_t maxLines,
                                 std::size_t& count);

// "line N: WHAT", N counted from 1, for the readers' problems.
std::string LineProblemText(std::size_t index, const char* what);

#endif
