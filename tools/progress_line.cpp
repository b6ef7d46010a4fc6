/*
 * Rewrites a single terminal line in place, with m_shown telling whether there is one to remove.
 */
#include "progress_line.h"

#include <cinttypes>

void CProgressLine::Show(std::int64_t files, std::int64_t totalFiles, std::int64_t bytes, std::int64_t totalBytes)
{
    if (!m_enabled) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The first call and those with all files done skip the 200 ms limit.
    if (m_shown && files < totalFiles && now - m_last < std::chrono::milliseconds(200)) {
        return;
    }
    m_last = now;
    m_shown = true;
    const std::int64_t mib = 1024 * 1024;
    std::fprintf(m_stream, "\r%" PRId64 " of %" PRId64 " files, %" PRId64 " of %" PRId64 " MiB ", files, totalFiles,
                 bytes / mib, totalBytes / mib);
    std::fflush(m_stream);
}

void CProgressLine::Clear()
{
    if (m_shown) {
        // Blanks 60 columns, then returns to the line's start.
        std::fprintf(m_stream, "\r%60s\r", "");
        std::fflush(m_stream);
        m_shown = false;
    }
}
