// What a display of a download queue shows, and the operations by which the refresh
// decision (queue_refresh.h) changes it. The pop-up implements them on the dialog's
// controls, the page on the InstFiles page's bar and status text; each call sets one thing.
#ifndef INSTALLHELPER_QUEUE_DISPLAY_H
#define INSTALLHELPER_QUEUE_DISPLAY_H

#include "queue_entry.h"
#include "queue_progress.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The queue as a display sees it at one moment, taken under the queue's lock.
struct QueueView {
    QueueFigures figures;
    std::size_t currentFile = kNoFile; // the lowest-numbered file transferring (from 0); kNoFile: none,
                                       // and the file line stays as it was
    std::string currentName;                  // its ShownFileName
};

class CQueueDisplay {
public:
    virtual ~CQueueDisplay() = default;

    // The bar's position of kQueueBarTop: PBM_SETPOS, the range set once to 0..kQueueBarTop.
    virtual void SetBarPosition(std::uint16_t position) = 0;

    // The caption, for a bar that counts bytes: FormatQueueCaption(percent, files).
    virtual void ShowPercentCaption(int percent) = 0;

    // "File 3 of 10: setup.exe": FormatFileLine(number, count, name), number from 1.
    virtual void ShowFileLine(std::size_t number, std::size_t count, const std::string& name) = 0;

    // The rate, in bytes per millisecond: FormatRateText(rate).
    virtual void ShowTransferRate(double rate) = 0;

    // With a known total: FormatTimeLeftText(secondsLeft, bytesDone, bytesTotal).
    virtual void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;

    // With a total not known: FormatCopiedText(bytesDone).
    virtual void ShowCopied(std::uint64_t bytesDone) = 0;
};

#endif
