// Which files of a download queue run when, and what a failure or Cancel does to the rest.
// The queue object holds one schedule under its lock; the threads that size and transfer
// the files report here, and start what it hands them.
//
// - Sizes first: every file is sized before any body (NextToSize), then the disk check
//   (DiskChecked), then the transfers (NextToTransfer); no body starts before the check.
// - At most `parallel` files (1 to 4) size, or transfer, at once. The next file is the
//   first not started, in the order added, whose host has nothing running; when every
//   host waiting has something running, the first not started. Files of one host thus run
//   one after another where other hosts can fill the places, and all of the queue's
//   requests go through one session per client, whose pool hands each connection a host
//   has finished with to its next file.
// - Without /continue the first failure stops the queue: files not started are Skipped,
//   and the ones running are handed back to be stopped; they end Cancelled (or Done, when
//   they were complete before the stop reached them). With /continue every file is tried.
// - Cancel ends everything: files not running are Cancelled at once, the running ones are
//   handed back to be stopped, and end Cancelled whatever they report but Done.
#ifndef INSTALLHELPER_QUEUE_SCHEDULE_H
#define INSTALLHELPER_QUEUE_SCHEDULE_H

#include "queue_entry.h"

#include <cstddef>
#include <string>
#include <vector>

struct EntryStatus {
    EntryState state = EntryState::NotStarted;
    EntryResult result;
};

enum class QueueEnd {
    Running,   // a file has not ended
    Ok,        // every file Done
    Cancelled, // Cancel came (whatever else happened)
    Failed,    // a file failed (and, without /continue, the rest was stopped)
};

class CQueueSchedule {
public:
    // hosts: each file's HostKey, in the order added; parallel: 1 to 4.
    CQueueSchedule(std::vector<std::string> hosts, unsigned parallel, bool continueOnFailure);

    // Files that need no request for their size: there already (Done), or /size (Waiting).
    void MarkThere(std::size_t file);
    void MarkSizeGiven(std::size_t file);

    // The files to size now, at most `most` (one for a runner thread that takes its own);
    // each is Sizing. Sized: its answer (or none) is in: Waiting, or Cancelled after Cancel.
    std::vector<std::size_t> NextToSize(std::size_t most = kAll);
    void Sized(std::size_t file);
    // No file is waiting for its size or being sized.
    bool SizingOver() const;

    // The disk check has been made (after SizingOver): transfers may begin. A file on a
    // volume that does not fit fails before it, in the order added: FailBeforeTransfer for
    // a file still Waiting (without /continue the first stops the queue, and the others
    // are Skipped by then; a file no longer Waiting is left as it is).
    void FailBeforeTransfer(std::size_t file, EntryResult result);
    void DiskChecked();

    // The files to transfer now, at most `most`; each is Transferring. None before
    // DiskChecked, none once the queue is stopped or cancelled.
    std::vector<std::size_t> NextToTransfer(std::size_t most = kAll);
    // A transfer ended with `result` (Ok: Done; Cancelled; any other kind: Failed). The files
    // that must be stopped now (a failure without /continue stops the running ones).
    std::vector<std::size_t> TransferEnded(std::size_t file, EntryResult result);

    // Cancel: the files running (sizing or transferring), to be stopped. Nothing for a
    // queue that has ended.
    std::vector<std::size_t> Cancel();

    // A Start on a queue that has ended: every file not Done is NotStarted again.
    void Restart();

    QueueEnd End() const;
    // The lowest-numbered file transferring (its line on the display), or kNoFile.
    std::size_t CurrentFile() const;
    const std::vector<EntryStatus>& Statuses() const { return m_statuses; }

    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

private:
    bool Move(std::size_t file, EntryState to);
    std::vector<std::size_t> Pick(EntryState ready, EntryState running, std::size_t most);
    std::vector<std::size_t> FilesIn(EntryState state) const;
    void Stop();

    // Each file's host as a number (the place of that host's first file), and what runs on
    // each host (Sizing or Transferring) by that number: vectors, not a map of names, since a
    // queue has few hosts and every byte of the DLL ships.
    std::vector<std::size_t> m_hostOf;
    std::vector<EntryStatus> m_statuses;
    std::vector<unsigned> m_runningByHost;
    unsigned m_parallel;
    bool m_continue;
    bool m_diskChecked = false;
    bool m_stopped = false;   // a failure without /continue
    bool m_cancelled = false;
};

#endif
