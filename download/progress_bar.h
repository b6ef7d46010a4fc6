// The numbers for the download's progress bar. The bar counts whole units of 1024 bytes, as
// long as the file's size rounded to whole units fits the 16-bit top of PBM_SETRANGE, that is
// below 67,108,352 bytes. For larger files the unit doubles as often as needed (2048 bytes,
// 4096 bytes, ...) so that the top fits again and the bar keeps tracking the transfer; a
// 16-bit top could otherwise wrap and leave the bar standing still or full.
//
// The dialog sends the numbers unchanged:
//   range:    PBM_SETRANGE, wParam 0, lParam MAKELPARAM(0, ProgressBarTop(fileSize))
//   position: PBM_SETPOS, wParam ProgressBarPosition(bytesRead, fileSize), lParam 0
#ifndef INSTALLHELPER_PROGRESS_BAR_H
#define INSTALLHELPER_PROGRESS_BAR_H

#include <cstdint>

// The top of the bar's range (bottom 0): fileSize in bar units, rounded to the nearest whole
// unit, an exact half rounding up. 1,200,000 bytes give 1172; 511 bytes give 0.
std::uint16_t ProgressBarTop(std::uint64_t fileSize);

// The bar's position: the whole bar units in bytesRead, remainder dropped, so a completed
// 1536-byte file stands at 1 of top 2. More bytes than fileSize stop at the top.
std::uint16_t ProgressBarPosition(std::uint64_t bytesRead, std::uint64_t fileSize);

#endif
