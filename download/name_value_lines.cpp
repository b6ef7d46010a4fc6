#include "name_value_lines.h"

#include "decimal_number.h"

std::string LineProblemText(std::size_t index, const char* what)
{
    std::string text = "line ";
    text += DecimalText(static_cast<std::int32_t>(index + 1));
    text += ": ";
    text += what;
    return text;
}

LinesProblem SplitNameValueLines(std::string_view text, NameValueLine* lines, std::size_t maxLines,
                                 std::size_t& count)
{
    count = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        if (count == maxLines) {
            return {"one line more than the file may have", count};
        }
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < text.size()) {
            line.remove_suffix(1); // CR LF
        }
        if (line.find('\r') != std::string_view::npos) {
            return {"a carriage return that does not end the line", count};
        }
        const std::size_t space = line.find(' ');
        if (line.empty() || space == 0 || space == std::string_view::npos) {
            return {line.empty() ? "an empty line" : "not a line \"name value\"", count};
        }
        lines[count++] = {line.substr(0, space), line.substr(space + 1)};
        start = next;
    }
    return {};
}
