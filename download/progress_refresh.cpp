#include "progress_refresh.h"

#include "progress_bar.h"

std::uint32_t SecondsLeftAtAverage(std::uint32_t elapsed, std::uint64_t bytesMoved, std::uint64_t bytesRemaining)
{
    const double seconds = static_cast<double>(elapsed) / static_cast<double>(bytesMoved) *
                           static_cast<double>(bytesRemaining) * 0.001;
    // A very slow start on a large file can exceed 32 bits; converting that would be undefined.
    if (seconds >= 4294967296.0) {
        return UINT32_MAX;
    }
    return static_cast<std::uint32_t>(seconds);
}

namespace {

// The whole percentage of the file received, truncated toward zero. From the announced size
// on it stays 100: past it the percentage would grow without meaning (and without bound for
// a size of 0), so the caption and the bar stay at complete.
int WholePercent(std::uint64_t bytesRead, std::uint64_t fileSize)
{
    if (bytesRead >= fileSize) {
        return 100;
    }
    // Below 100.0 (at most 100.0 through rounding of counts past 2^53): fits an int.
    return static_cast<int>(static_cast<double>(bytesRead) * 100.0 /
                            static_cast<double>(fileSize));
}

// Seconds left at the average speed since the start. Once the announced size has arrived
// nothing remains, so more bytes than announced give 0, not a wrapped count.
std::uint32_t SecondsLeft(std::uint32_t elapsed, std::uint64_t bytesRead, std::uint64_t startBytes,
                          std::uint64_t fileSize)
{
    const std::uint64_t remaining = bytesRead < fileSize ? fileSize - bytesRead : 0;
    return SecondsLeftAtAverage(elapsed, bytesRead - startBytes, remaining);
}

// UpdateProgressDisplay at the tick count `now`.
void UpdateAt(CProgressDisplay& display, std::uint32_t now, ProgressRefresh& refresh, std::uint64_t bytesRead)
{
    if (refresh.sizeKnown) {
        const int percent = WholePercent(bytesRead, refresh.fileSize);
        if (percent != refresh.lastPercent) {
            display.ShowPercentCaption(percent);
            refresh.lastPercent = percent;
            display.SetBarPosition(ProgressBarPosition(bytesRead, refresh.fileSize));
        }
    }

    const std::uint32_t interval = now - refresh.lastUpdateTicks;
    if (interval <= kRateRefreshIntervalMs) {
        return;
    }

    // interval is at least 1001 here.
    const double rate = (static_cast<double>(bytesRead) - static_cast<double>(refresh.lastUpdateBytes)) /
                        static_cast<double>(interval);
    display.ShowTransferRate(rate);
    refresh.lastUpdateTicks = now;
    refresh.lastUpdateBytes = bytesRead;

    if (refresh.sizeKnown && bytesRead > refresh.startBytes) {
        const std::uint32_t elapsed = now - refresh.startTicks;
        display.ShowTimeLeft(SecondsLeft(elapsed, bytesRead, refresh.startBytes, refresh.fileSize), bytesRead,
                             refresh.fileSize);
    }
}

} // namespace

ProgressRefresh StartProgressRefresh(std::uint32_t ticks, bool sizeKnown, std::uint64_t fileSize,
                                     std::uint64_t startBytes, std::uint32_t intervalMs)
{
    ProgressRefresh refresh;
    refresh.sizeKnown = sizeKnown;
    refresh.fileSize = fileSize;
    refresh.startTicks = ticks;
    refresh.startBytes = startBytes;
    refresh.lastUpdateTicks = ticks;
    refresh.lastUpdateBytes = startBytes;
    refresh.intervalMs = intervalMs;
    // So that the first block is shown.
    refresh.shownTicks = ticks - intervalMs;
    return refresh;
}

void UpdateProgressDisplay(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh,
                           std::uint64_t bytesRead)
{
    UpdateAt(display, ticks.ReadTickCount(), refresh, bytesRead);
}

void ShowBlockWritten(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh,
                      std::uint64_t bytesRead)
{
    const std::uint32_t now = ticks.ReadTickCount();
    refresh.behind = refresh.intervalMs != 0 && now - refresh.shownTicks < refresh.intervalMs;
    if (!refresh.behind) {
        UpdateAt(display, now, refresh, bytesRead);
        refresh.shownTicks = now;
    }
}

void ShowBodyEnd(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh, std::uint64_t bytesRead)
{
    if (refresh.behind) {
        UpdateProgressDisplay(display, ticks, refresh, bytesRead);
        refresh.behind = false;
    }
}
