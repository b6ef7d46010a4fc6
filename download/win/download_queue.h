// The download queue: many files, one total progress, one Cancel (docs/queue.md). The queue
// holds the files in the order added, a CQueueSchedule that says which runs when, a
// CQueueProgress that sums them up, one Cancel for all (the queue's abort event, which every
// sizing request waits on, raised with the abort of every transfer running) and one internet
// session per client that every request of every file goes through (so a host's connection
// goes on to its next file). Start makes `parallel` runner threads that live for the run: each takes one file at
// a time from the schedule, sizes it (HEAD, or the GET of its first byte) or runs its
// transfer as a silent single download does, and reports back. The first runner that finds
// sizing over makes the disk check; no body starts before it.
//
// Threads. Add, Clear and Start come from one thread (the command's, the export's); Cancel,
// View, End, Status and the result from any. One lock guards the schedule, the progress and
// the results; no call into a client or a window is made under it. Displays poll View about
// ten times a second and wait on EndedEvent; nothing posts to a window.
#ifndef INSTALLHELPER_DOWNLOAD_QUEUE_H
#define INSTALLHELPER_DOWNLOAD_QUEUE_H

#include "critical_section.h"
#include "queue_display.h"
#include "queue_entry.h"
#include "queue_options.h"
#include "queue_progress.h"
#include "queue_result.h"
#include "queue_schedule.h"
#include "text_source.h"
#include "unique_handle_core.h"
#include "win_thread.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CQueueSessions; // the queue's internet sessions (queue_sessions.h)

// How one run of the queue goes, given to Start.
struct QueueRunOptions {
    // parallel, continue, /return=kind, and the download's options that hold for every file
    // (start.call: /timeout, /retries, /useragent ...); start.mode is the caller's business.
    StartOptions start;
    // The texts of failures and of the disk check (the string table, or the author's
    // table); borrowed, outlives the run.
    const CTextSource* texts = nullptr;
    // The User-Agent of the queue's sessions (UTF-8).
    std::string agent;
    // The owner of a credentials prompt (the display's window); null: nobody is asked, and a
    // 401 or 407 fails its file, as in a silent download. Read while the run goes: set it
    // with SetCredentialsOwner once the display's window exists.
    HWND credentialsOwner = nullptr;
};

// The queue as a display sees it at one moment (View).
struct QueueSnapshot {
    QueueView view;           // the figures, the current file and its name (queue_display.h)
    bool sizing = false;      // sizes are still being asked for: "Getting file information"
    std::string statusText;   // the current file's connection state, as the worker words it
    QueueEnd end = QueueEnd::Running;
};

class CDownloadQueue {
public:
    CDownloadQueue();
    // A queue that still runs is cancelled and its runners waited for; the sessions close.
    ~CDownloadQueue();

    CDownloadQueue(const CDownloadQueue&) = delete;
    CDownloadQueue& operator=(const CDownloadQueue&) = delete;

    // Appends a file: its url and mirrors in their requests' 8-bit form (converted as the
    // extended calls convert theirs), its destination in UTF-8. Not while the queue runs:
    // false then, and nothing is added.
    bool Add(QueueFile file);
    // Every file and result goes (a new queue). Not while it runs: false then.
    bool Clear();
    std::size_t Count() const;
    // The name displays and the failure list show for file n (its destination's last part).
    std::string ShownName(std::size_t file) const;

    // Starts a run and returns at once: every file that did not end Done in an earlier run
    // is sized and transferred again; one that did counts as there. False when the run
    // could not start (no thread, no session): every file not Done has then ended Failed
    // with that reason, and EndedEvent is set. A queue with no file ends Ok at once. A Start
    // while a run goes waits for its end first: callers refuse it (docs/queue.md, ActionFor).
    bool Start(const QueueRunOptions& options);
    // Start, with the calling thread as one of the runners; returns at the queue's end. For a
    // caller that has nothing else to do meanwhile (no window): a thread new under Wine moves
    // data slowly for its first few hundred milliseconds.
    bool RunHere(const QueueRunOptions& options);
    // Whether a run's runners are still at work (their threads return just after).
    bool Running() const;
    // Ends every transfer, retry wait and mirror of the run within the single download's
    // second; files not running end Cancelled at once. Any thread; nothing after the end.
    void Cancel();
    // The owner of a credentials prompt from now on (see QueueRunOptions); any thread.
    void SetCredentialsOwner(HWND owner);

    // Manual-reset: set once the run has ended and every runner has stopped touching the
    // network; reset by Start. Lives as long as the queue.
    HANDLE EndedEvent() const { return m_ended.get(); }
    // Waits for EndedEvent and for the runners' threads.
    void Wait();

    // A snapshot for displays, taken under the lock.
    QueueSnapshot View() const;
    // How the last run stands (Running before its end; Ok for a queue never started with
    // nothing in it).
    QueueEnd End() const;
    // File n's state and result (n from 0, below Count()): Result N; Pending before its end.
    EntryStatus Status(std::size_t file) const;
    // Query's four numbers as they stand (QueryText); "0 ? 0 N" before any Start.
    QueueFigures Figures() const;
    // What Start and Wait give (QueueResultText) for the run as it stands.
    std::string ResultText(const QueueResultForm& form) const;

private:
    // A file and what the queue keeps of it beside the schedule (download_queue.cpp).
    struct FileRecord;
    class CFileEvents;
    enum class Work { None, Size, DiskCheck, Transfer };

    // Start and RunHere: the schedule, the sessions and the runner threads (callerMayRun: one
    // fewer, for the caller to be one); callerRuns: it is to run the files.
    bool Launch(const QueueRunOptions& options, bool callerMayRun, bool& callerRuns);
    void PrepareRun(const QueueRunOptions& options);
    // Under the lock: the progress told of every file the schedule has ended since.
    void ReportEnds();
    void FailRun(const std::string& text);

    // The runners' side (download_queue_run.cpp).
    static unsigned __stdcall RunnerProc(void* queue);
    void RunFiles();
    // Under the lock, sleeping until there is something: the next thing to do, None at the end.
    Work TakeWork(std::size_t& file);
    void SizeFile(std::size_t file);
    void CheckDisk();
    void TransferFile(std::size_t file);
    // Under the lock: the files' transfers are asked to stop.
    void StopFiles(const std::vector<std::size_t>& files);
    void RunnerEnded();

    mutable CCriticalSection m_lock;
    CConditionVariable m_changed; // a report, Cancel: a runner with nothing to take looks again
    std::vector<FileRecord> m_files;
    std::unique_ptr<CQueueSchedule> m_schedule;
    std::unique_ptr<CQueueProgress> m_progress;
    QueueRunOptions m_options;
    HWND m_credentialsOwner = nullptr;
    bool m_diskCheckTaken = false;
    bool m_transfersBegun = false;
    unsigned m_runnersLeft = 0;
    CKernelHandle m_abort; // manual-reset: set on Cancel, for every sizing request
    CKernelHandle m_ended;
    std::unique_ptr<CQueueSessions> m_sessions;
    std::vector<std::unique_ptr<CWinThread>> m_runners;
};

#endif
