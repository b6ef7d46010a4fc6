// The texts that the "File Download" dialog shows for a running transfer: sizes, durations,
// rates, the time-left line and the caption. Pure functions of their numbers and the
// string-table texts; numbers become text only through "%d", "%0.0f", "%0.1f" and "%0.2f".
#ifndef INSTALLHELPER_PROGRESS_TEXT_H
#define INSTALLHELPER_PROGRESS_TEXT_H

#include "text_source.h"

#include <cstdint>
#include <string>

// The product named in the caption ("25% of Corvane Components Completed").
extern const char kCaptionProductName[];

// "1023 Bytes", "1.5 KB", "1.00 MB" (1 KB = 1024 bytes, 1 MB = 1048576 bytes). MB is the
// largest unit: a 12 GB file reads "11444.09 MB".
std::string FormatSizeText(const CTextSource& texts, std::uint64_t bytes);

// "59 sec", "2 min", "1 min 1 sec"; minutes are the largest unit.
std::string FormatDurationText(const CTextSource& texts, std::uint32_t seconds);

// rate in bytes per millisecond: "512 Bytes/Sec" below 1.0, "9.99 KB/Sec" below 10.0,
// "123 KB/Sec" from 10.0 on.
std::string FormatRateText(const CTextSource& texts, double rate);

// "6 sec (293.0 KB of 1.14 MB copied)".
std::string FormatTimeLeftText(const CTextSource& texts, std::uint32_t secondsLeft,
                               std::uint64_t bytesRead, std::uint64_t fileSize);

// "25% of Corvane Components Completed"; the percentage is shown as given.
std::string FormatPercentCaption(const CTextSource& texts, int percent);
// The same with another product named: "25% of My Product Completed".
std::string FormatPercentCaption(const CTextSource& texts, int percent, const std::string& product);

#endif
