// One line of progress on a terminal, rewritten in place at most a few times a second.
#ifndef INSTALLHELPER_PROGRESS_LINE_H
#define INSTALLHELPER_PROGRESS_LINE_H

#include <chrono>
#include <cstdint>
#include <cstdio>

class CProgressLine {
public:
    // Shows nothing unless `enabled` (the caller decides: a terminal, not a pipe or a file).
    CProgressLine(std::FILE* stream, bool enabled) : m_stream(stream), m_enabled(enabled) {}

    void Show(std::int64_t files, std::int64_t totalFiles, std::int64_t bytes, std::int64_t totalBytes);
    // Removes the line, so that messages that follow start on a clean line.
    void Clear();

private:
    std::FILE* m_stream;
    bool m_enabled;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_last{};
};

#endif
