// What the refresh decision changes on the "File Download" dialog. The dialog implements it
// with one thin operation per control; each call sets one text or one number.
#ifndef INSTALLHELPER_PROGRESS_DISPLAY_H
#define INSTALLHELPER_PROGRESS_DISPLAY_H

#include <cstdint>

class CProgressDisplay {
public:
    virtual ~CProgressDisplay() = default;

    // The dialog's title: FormatPercentCaption(percent).
    virtual void ShowPercentCaption(int percent) = 0;

    // The bar's position in bar units, from ProgressBarPosition: sent as PBM_SETPOS.
    virtual void SetBarPosition(std::uint16_t position) = 0;

    // The rate label: FormatRateText(rate), rate in bytes per millisecond.
    virtual void ShowTransferRate(double rate) = 0;

    // The time-left label: FormatTimeLeftText(secondsLeft, bytesRead, fileSize).
    virtual void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead,
                              std::uint64_t fileSize) = 0;
};

// The millisecond tick counter: GetTickCount in the DLL, a scripted clock in the tests.
// Unsigned 32-bit, wrapping to 0 after 2^32 - 1 ms.
class CTickSource {
public:
    virtual ~CTickSource() = default;
    virtual std::uint32_t ReadTickCount() = 0;
};

#endif
