// The refresh decision of the "File Download" dialog, made after every block of the body
// that the worker has written to the file.
#ifndef INSTALLHELPER_PROGRESS_REFRESH_H
#define INSTALLHELPER_PROGRESS_REFRESH_H

#include "progress_display.h"

#include <cstdint>

// Rate and time left are refreshed only when strictly more than this many milliseconds have
// passed since the last refresh.
const std::uint32_t kRateRefreshIntervalMs = 1000;

// What the refresh decision keeps between the blocks of one try's body: the worker holds
// it for its read loop and starts it with StartProgressRefresh.
struct ProgressRefresh {
    bool sizeKnown = false;          // the response announced its length ...
    std::uint64_t fileSize = 0;      // ... which is the whole file's size
    std::uint32_t startTicks = 0;    // the tick count as the try's body began
    std::uint64_t startBytes = 0;    // the bytes already in the file then
    std::uint32_t lastUpdateTicks = 0; // the last refresh of rate and time left
    std::uint64_t lastUpdateBytes = 0; // the bytes in the file at that refresh
    int lastPercent = 0;             // the percentage the caption and the bar show
    // The display throttle: the least time between two updates of the display (0: after
    // every block), the tick count of the last one, and whether a block written since then
    // has not been shown.
    std::uint32_t intervalMs = 0;
    std::uint32_t shownTicks = 0;
    bool behind = false;
};

// The refresh state as a try's body begins, at tick count `ticks` with `startBytes` in the
// file (a download that goes on from an earlier try), sizeKnown and fileSize from the
// response's content length (false and 0 without one), intervalMs the throttle's.
ProgressRefresh StartProgressRefresh(std::uint32_t ticks, bool sizeKnown, std::uint64_t fileSize,
                                     std::uint64_t startBytes = 0, std::uint32_t intervalMs = 0);

// Decides what on the display changes for the block just written (bytesRead: the bytes in
// the file now), calls the display for it and updates the refresh state.
//
// - Caption and bar, only with a known size: when the whole percentage of bytesRead in
//   fileSize differs from lastPercent, ShowPercentCaption, then SetBarPosition.
// - The tick counter is read exactly once per call. When more than kRateRefreshIntervalMs
//   have passed since lastUpdateTicks (modulo 2^32, so a wrap of the counter does no harm):
//   ShowTransferRate with the bytes per millisecond of that interval, then, with a known size
//   and bytesRead above startBytes, ShowTimeLeft from the average speed since startTicks.
//   The bytes already in the file at startTicks count for the percentage and the copied
//   size but not for the speed.
//
// A body longer than announced, a known size of 0 included, shows 100 percent with the bar
// at its top, and a time left of 0 sec beside the true copied size ("0 sec (1.50 MB of
// 1.14 MB copied)"), instead of a division by zero, a percentage past 100 and a time left
// from a wrapped remaining count. A time left too long for 32 bits shows the longest one
// (4294967295 seconds, "71582788 min 15 sec").
// Seconds left at the average speed: elapsed / bytesMoved * bytesRemaining * 0.001, in
// double precision and in this order, truncated toward zero; at most UINT32_MAX. elapsed in
// milliseconds; bytesMoved above 0.
std::uint32_t SecondsLeftAtAverage(std::uint32_t elapsed, std::uint64_t bytesMoved, std::uint64_t bytesRemaining);

void UpdateProgressDisplay(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh,
                           std::uint64_t bytesRead);

// The display throttle, after every block the worker has written: the update above at most
// every intervalMs (the first block's always, and with an interval of 0 every block's). The
// tick counter is read exactly once per call.
void ShowBlockWritten(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh,
                      std::uint64_t bytesRead);
// As the body has ended: the update of the last block when the throttle held it back, so
// the display ends on the file's last byte.
void ShowBodyEnd(CProgressDisplay& display, CTickSource& ticks, ProgressRefresh& refresh, std::uint64_t bytesRead);

#endif
