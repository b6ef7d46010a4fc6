// One file of a download queue: what Add was given for it, the state it is in and, once it
// has ended, its result. The queue keeps its files in the order they were added; a file's
// number (Result N, "File I of N") is its place in that order, from 1.
//
// The life of a file:
//
//   NotStarted ──> Sizing ──> Waiting ──> Transferring ──> Done | Failed | Cancelled
//       │                        ^ │
//       ├── /size=BYTES ─────────┘ ├──> Failed (too little room: the disk check)
//       ├── already there with its /sha256 ──> Done
//       └── (and from Waiting) ──> Skipped: an earlier file failed without /continue
//
// Every state before an end goes to Cancelled on Cancel. Sizing never fails a file: a
// size that cannot be learnt is unknown, and the transfer meets the failure itself. A
// Start on a queue that has ended takes every file that did not end Done back to
// NotStarted.
#ifndef INSTALLHELPER_QUEUE_ENTRY_H
#define INSTALLHELPER_QUEUE_ENTRY_H

#include "download_options.h"
#include "result_kind.h"

#include <cstddef>
#include <cstdint>
#include <string>

// No file of the queue.
constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);

enum class EntryState {
    NotStarted,
    Sizing,       // its size is being asked for (HEAD, or a GET of its first byte)
    Waiting,      // its size is known, or known to be unknown: it waits for its turn
    Transferring, // its body is being downloaded (with the retries and mirrors of one download)
    Done,         // in place and checked, or there already
    Failed,       // result says why
    Cancelled,    // by Cancel, or stopped by another file's failure while it ran
    Skipped,      // not tried: an earlier file failed without /continue
};

// Whether a file may go from one state to the other (the drawing above).
bool IsAllowedTransition(EntryState from, EntryState to);

// Whether the state is an end: Done, Failed, Cancelled or Skipped.
bool IsEndState(EntryState state);

// What one file ended with. Done: kind Ok; Failed: the kind, its code and the text a single
// download would give for the same end; Cancelled and Skipped: their kinds.
struct EntryResult {
    ResultKind kind = ResultKind::Pending;
    unsigned long code = 0;
    std::string text;
};

// A file as Add gives it.
struct QueueFile {
    std::string url;          // in the 8-bit form its request carries
    std::string destination;  // the local path, in UTF-8
    DownloadOptions options;  // its own: /sha256, /mirror, /header (and their checked lines)
    bool sizeGiven = false;   // /size=BYTES: no request for the size
    std::uint64_t size = 0;
};

// The name a display and the failure list show for a file: its destination's last part,
// after the last "\" or "/" (the whole path when it has neither).
std::string ShownFileName(const std::string& destination);

// The server a URL's requests go to, as the scheduler tells hosts apart: the scheme ("http"
// for a URL without one), the host in lower case without any user information, and the
// port, default or given: "http://Example.COM/a" and "example.com:80/b" are one host,
// "https://example.com/" another.
std::string HostKey(const std::string& url);

#endif
