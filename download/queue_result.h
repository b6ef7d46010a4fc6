// What the queue's commands push as results: Start and Wait the queue's, Result N a file's.
// The words "OK", "Cancelled", "Skipped" and "Pending" are the same in every language;
// every other result is a failure's text, the one a single download gives for the same
// end. With /return=kind every result is a ResultKindText ("ok 0", "http 404", ...).
#ifndef INSTALLHELPER_QUEUE_RESULT_H
#define INSTALLHELPER_QUEUE_RESULT_H

#include "queue_schedule.h"
#include "text_source.h"

#include <cstddef>
#include <string>
#include <vector>

// Result N: "OK" (done, or there already), "Cancelled", "Skipped" (an earlier file failed
// without /continue), "Pending" (not ended yet), or the failure's text.
std::string EntryResultText(const EntryStatus& status, bool kindWords);

// How Start and Wait say how the queue ended.
struct QueueResultForm {
    bool continueOnFailure = false; // /continue: every failure is listed
    bool kindWords = false;         // /return=kind
    std::size_t maxLength = 1023;   // the longest text the installer takes (NSIS's string size - 1)
};

// Start and Wait:
// - "OK" when every file is done; "Cancelled" after Cancel, whatever else happened;
// - without /continue, the text of the failure that stopped the queue;
// - with /continue, the failures in the order added: "2 of 10 files failed: a.cab (The
//   server answered 404 Not Found); b.cab (...)". Each entry is the file's shown name and
//   its text. Entries that would make the text longer than maxLength bytes of UTF-8 (never
//   fewer characters than the installer's own string holds) are counted instead, as the
//   last entry: "...; 7 more".
// - With kindWords: "ok 0", "cancelled 0", or the kind of the first failure in the order
//   added (the one that stopped the queue); Result N tells the others.
// names: each file's ShownFileName. "Pending" while a file has not ended.
std::string QueueResultText(const CTextSource& texts, const std::vector<EntryStatus>& statuses,
                            const std::vector<std::string>& names, QueueEnd end, const QueueResultForm& form);

#endif
