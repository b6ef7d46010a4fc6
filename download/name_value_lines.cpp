#include "name_value_lines.h"

#include "decimal_number.h"

std::string LineProblem(std::size_t index, const char* what)
{
    return "line " + DecimalText(static_cast<std::int32_t>(index + 1)) + ": " + what;
}

bool SplitNameValueLines(std::string_view text, std::size_t maxLines, std::vector<NameValueLine>& lines,
                         std::string& problem)
{
    lines.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t index = lines.size();
        if (index == maxLines) {
            problem = LineProblem(index, "one line more than the file may have");
            return false;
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
            problem = LineProblem(index, "a carriage return that does not end the line");
            return false;
        }
        const std::size_t space = line.find(' ');
        if (line.empty() || space == 0 || space == std::string_view::npos) {
            problem = LineProblem(index, line.empty() ? "an empty line" : "not a line \"name value\"");
            return false;
        }
        lines.push_back({line.substr(0, space), line.substr(space + 1)});
        start = next;
    }
    return true;
}
