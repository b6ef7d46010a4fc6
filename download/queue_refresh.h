// The refresh decision of a download queue's display, and its texts. A display (the pop-up,
// the page) takes a QueueView about ten times a second and hands it here; what changed is
// shown. Rate and time left are those of the whole queue, refreshed as a single download's
// are (kRateRefreshIntervalMs), from the bytes that came since the display began: a display
// that Wait attaches to a background queue starts from where the queue stands.
#ifndef INSTALLHELPER_QUEUE_REFRESH_H
#define INSTALLHELPER_QUEUE_REFRESH_H

#include "progress_display.h"
#include "queue_display.h"
#include "text_source.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct QueueRefresh {
    std::uint32_t startTicks = 0;
    std::uint64_t startMoved = 0;      // the queue's bytesMoved as the display began
    std::uint32_t lastUpdateTicks = 0; // the last refresh of rate and time left
    std::uint64_t lastUpdateMoved = 0;
    int barPosition = -1;              // what the display shows; -1: nothing yet
    int percent = -1;
    std::size_t currentFile = kNoFile;
};

QueueRefresh StartQueueRefresh(std::uint32_t ticks, const QueueFigures& figures);

// - The bar, when its position differs from the one shown; with a bar that counts bytes,
//   the caption too when the whole percentage (position / 100) differs.
// - The file line, when another file is the current one.
// - The tick counter is read once. More than kRateRefreshIntervalMs after the last refresh:
//   the rate of that interval, then, once bytes have come since the start, the time left at
//   the average speed since the start for the bytes still to do (total known), or the
//   bytes done (total not known).
void UpdateQueueDisplay(CQueueDisplay& display, CTickSource& ticks, QueueRefresh& refresh, const QueueView& view);

// "File 3 of 10: setup.exe".
std::string FormatFileLine(const CTextSource& texts, std::size_t number, std::size_t count, const std::string& name);

// "45% of 10 files Completed", or with /source=TEXT, "45% of TEXT Completed".
std::string FormatQueueCaption(const CTextSource& texts, int percent, std::size_t files,
                               const std::string& source = std::string());

// "1.50 MB copied".
std::string FormatCopiedText(const CTextSource& texts, std::uint64_t bytesDone);

// The one status line of the InstFiles page, which has no labels of its own: the file line,
// then the time-left (or copied) text and the rate once they are known:
// "File 3 of 10: setup.exe - 6 sec (293.0 KB of 1.14 MB copied), 123 KB/Sec". Empty
// figures leave the file line alone.
std::string FormatPageStatus(const CTextSource& texts, const std::string& fileLine, const std::string& timeLeft,
                             const std::string& rate);

#endif
