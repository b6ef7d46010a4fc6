// One file of a download queue through the transfer worker, run on the calling thread as a
// silent single download runs one (CSilentDownload): the good file kept on failure, the
// hash, the mirrors, retries with resume, the silence limit, the certificate checks and the
// second transport are the worker's. No box is shown: the queue's result speaks. Credentials
// are asked for only when the queue has an owner for the prompt. Every request goes through
// the queue's shared sessions.
#ifndef INSTALLHELPER_QUEUE_TRANSFER_H
#define INSTALLHELPER_QUEUE_TRANSFER_H

#include "download_options.h"
#include "queue_entry.h"
#include "text_source.h"
#include "transfer_front_end.h"
#include "transfer_worker.h"
#include "transport_factory.h"

#include <windows.h>

#include <cstdint>
#include <string>

// What a file's transfer tells the queue as it runs, on the runner's thread (and the
// status line's text on the client's).
class CQueueTransferEvents {
public:
    // The owner of a credentials prompt now; null: nobody is asked.
    virtual HWND CredentialsOwner() = 0;
    // The connection's state and the phases, as the dialog's status line shows them.
    virtual void ShowStatusText(const std::string& text) = 0;
    // A try's answer announced the whole file's size.
    virtual void FileAnnounced(std::uint64_t size) = 0;
    // The bytes in the file after a block (fewer than before when a try starts it over).
    virtual void FileProgress(std::uint64_t bytesInFile) = 0;

protected:
    ~CQueueTransferEvents() = default;
};

// The download's options for a file: the queue's (Start's /timeout, /retries ...) with the
// file's own (/sha256, /mirror, /header, /sig, /key, /authenticode), as the extended download
// reads them.
DownloadOptions QueueTransferOptions(const DownloadOptions& queue, const DownloadOptions& file);

class CQueueTransfer : private CTransferFrontEnd, private CTransferDisplay {
public:
    // sessions: borrowed, outlive the transfer.
    CQueueTransfer(CQueueTransferEvents& events, const CTextSource& texts, const std::string& agent,
                   DownloadOptions options, const SharedSessions& sessions);

    // The whole transfer: url in its request's form, destination in UTF-8. Ok, Cancelled
    // after Abort, or the failure's kind, code and the text a single download gives.
    EntryResult Run(std::string url, const std::string& destination);
    // Any thread, any time: the transfer ends at once (a pending call is abandoned).
    void Abort() { m_worker.Abort(); }

private:
    HWND CredentialsOwner() override { return m_events.CredentialsOwner(); }
    void TransferFinished(const CallOutcome& outcome) override { m_outcome = outcome; }
    void FileAnnounced(std::uint64_t size) override { m_events.FileAnnounced(size); }
    void FileProgress(std::uint64_t bytesInFile) override { m_events.FileProgress(bytesInFile); }
    void ShowStatusText(const std::string& text) override { m_events.ShowStatusText(text); }
    void SetBarRange(std::uint16_t) override {}
    void PlayAnimation() override {}
    void SetBarPosition(std::uint16_t) override {}
    void ShowPercentCaption(int) override {}
    void ShowTransferRate(double) override {}
    void ShowTimeLeft(std::uint32_t, std::uint64_t, std::uint64_t) override {}

    CQueueTransferEvents& m_events;
    const DownloadOptions m_options; // the worker borrows them
    CallOutcome m_outcome;
    // Last member, so destroyed first: it calls the members above until its end report.
    CTransferWorker m_worker;
};

#endif
