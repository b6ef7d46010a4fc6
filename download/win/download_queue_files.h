// What the download queue keeps of each file beside its schedule: the file as added, what an
// earlier run did with it, and the transfer that runs it now. Shared by the queue's two
// halves (download_queue.cpp, download_queue_run.cpp); under the queue's lock.
#ifndef INSTALLHELPER_DOWNLOAD_QUEUE_FILES_H
#define INSTALLHELPER_DOWNLOAD_QUEUE_FILES_H

#include "download_queue.h"
#include "queue_transfer.h"

#include <cstdint>
#include <string>

struct CDownloadQueue::FileRecord {
    QueueFile file;
    std::string host;            // HostKey(file.url)
    bool sizeKnown = false;      // what sizing (or /size) learnt, for the disk check
    std::uint64_t size = 0;
    bool done = false;           // ended Done in this run or an earlier one: there, with doneSize
    std::uint64_t doneSize = 0;
    bool endReported = false;    // the progress has been told of its end in this run
    std::string statusText;      // its transfer's connection state
    CQueueTransfer* transfer = nullptr; // while it transfers: what Cancel and a stop abort
    bool stopAsked = false;      // a stop came before its transfer was there to take it
};

#endif
