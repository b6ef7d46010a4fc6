// The refresh decision of the "File Download" dialog, made after every block of the body
// that the worker has written to the file.
#ifndef INSTALLHELPER_PROGRESS_REFRESH_H
#define INSTALLHELPER_PROGRESS_REFRESH_H

#include "progress_display.h"

#include <cstdint>

// Rate and time left are refreshed only when strictly more than this many milliseconds have
// passed since the last refresh.
const std::uint32_t kRateRefreshIntervalMs = 1000;

// Decides what on the display changes for the block just written, calls the display for it
// and updates the three refresh values passed by reference. It keeps nothing itself: the
// worker holds the refresh state for its read loop and starts it as
//   startTicks = lastUpdateTicks = ticks.ReadTickCount(), lastUpdateBytes = 0,
//   lastPercent = 0, bytesRead = 0 (then increased by each block before the call),
// with sizeKnown and fileSize from the response's content length (false and 0 without one).
//
// - Caption and bar, only with a known size: when the whole percentage of bytesRead in
//   fileSize differs from lastPercent, ShowPercentCaption, then SetBarPosition.
// - The tick counter is read exactly once per call. When more than kRateRefreshIntervalMs
//   have passed since lastUpdateTicks (modulo 2^32, so a wrap of the counter does no harm):
//   ShowTransferRate with the bytes per millisecond of that interval, then, with a known size
//   and bytesRead above startBytes, ShowTimeLeft from the average speed since startTicks.
//   startBytes: the bytes already in the file at startTicks (a download that goes on from
//   an earlier try), which count for the percentage and the copied size but not for the
//   speed.
//
// A body longer than announced, a known size of 0 included, shows 100 percent with the bar
// at its top, and a time left of 0 sec beside the true copied size ("0 sec (1.50 MB of
// 1.14 MB copied)"), instead of a division by zero, a percentage past 100 and a time left
// from a wrapped remaining count. A time left too long for 32 bits shows the longest one
// (4294967295 seconds, "71582788 min 15 sec").
void UpdateProgressDisplay(CProgressDisplay& display, CTickSource& ticks,
                           std::uint32_t startTicks, std::uint32_t& lastUpdateTicks,
                           std::uint64_t bytesRead, std::uint64_t& lastUpdateBytes,
                           int& lastPercent, bool sizeKnown, std::uint64_t fileSize,
                           std::uint64_t startBytes = 0);

#endif
