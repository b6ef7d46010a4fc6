// What the transfer worker asks of whoever runs it: the "File Download" dialog, or a
// download that has no window at all. The worker reaches its front end only through these
// interfaces, from its own thread and from the internet client's status callback; no call
// may wait for a window.
#ifndef INSTALLHELPER_TRANSFER_FRONT_END_H
#define INSTALLHELPER_TRANSFER_FRONT_END_H

#include "progress_display.h"
#include "transfer_failure.h"

#include <windows.h>

#include <cstdint>
#include <string>

// What a front end with a window shows; a front end without one has none (the worker is
// given a null display).
class CTransferDisplay : public CProgressDisplay {
public:
    // The status line: connection events and the phases of the transfer.
    virtual void ShowStatusText(const std::string& text) = 0;

    // The bar's range in bar units, from ProgressBarTop, as its position is
    // (CProgressDisplay::SetBarPosition); called once per try, only when the size is known.
    virtual void SetBarRange(std::uint16_t top) = 0;

    // The connection is open: the download clip may play.
    virtual void PlayAnimation() = 0;
};

class CTransferFrontEnd {
public:
    // The owner of the credentials prompt for a 401 or 407; null when nobody may be asked,
    // which makes such a challenge a failure.
    virtual HWND CredentialsOwner() = 0;

    // The end report, the worker's last call: Completed after a complete body, Cancelled
    // after a noticed abort, Failed after an error, with its text.
    virtual void TransferFinished(const CallOutcome& outcome) = 0;

    // For a front end that sums many files up (a download queue's total), on the worker's
    // thread: the whole file's size as a try's answer announced it, and the bytes in the file
    // as a try's body begins and after each block written (fewer than before when a try
    // starts the file over). Nothing by default.
    virtual void FileAnnounced(std::uint64_t /*size*/) {}
    virtual void FileProgress(std::uint64_t /*bytesInFile*/) {}

protected:
    ~CTransferFrontEnd() = default;
};

#endif
