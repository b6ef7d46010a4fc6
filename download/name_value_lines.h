// The lines of the small text files that signing uses (signature files, key files): each
// line a name, one space and a value. The files' own rules (which names, in which order,
// what values) are in their readers; this is the part they share.
#ifndef INSTALLHELPER_NAME_VALUE_LINES_H
#define INSTALLHELPER_NAME_VALUE_LINES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct NameValueLine {
    std::string_view name;  // the bytes before the first space: never empty
    std::string_view value; // the bytes after it, up to the line's end (may be empty)
};

// Splits `text` into lines, each ended by LF or by CR LF (the last line's end may be
// missing), and each line at its first space. False, with `problem` naming the line and
// what is wrong, for a CR that no LF follows, an empty line, a line that starts with a
// space or holds none, and more than `maxLines` lines; nothing else is judged here.
bool SplitNameValueLines(std::string_view text, std::size_t maxLines, std::vector<NameValueLine>& lines,
                         std::string& problem);

// "line N: " for the problems of the readers, N counted from 1.
std::string LineProblem(std::size_t index, const char* what);

#endif
