// The language-independent form of a result (/return=kind): one word pair "KIND CODE" that a
// script branches on where the text changes with the translation table. CODE is a decimal
// number, 0 where the end has none: an HTTP status, a client's or the system's error code.
#ifndef INSTALLHELPER_RESULT_KIND_H
#define INSTALLHELPER_RESULT_KIND_H

#include "transfer_failure.h"

#include <string>

enum class ResultKind {
    Ok,
    Cancelled, // the user pressed Cancel (or closed the display, or left the installer)
    Usage,     // the command's words or options are wrong: nothing was done
    Http,      // the server answered with a status that is no file
    Network,   // no connection, a broken or silent one
    Tls,       // no secure connection, a certificate refused
    Redirect,  // too many redirects, or to an address that cannot be downloaded
    Hash,      // the file is not the one /sha256 names
    File,      // the destination cannot be created or written
    Disk,      // too little room on the destination's volume
    Pack,      // the pack file cannot be read or is damaged
    Skipped,   // a file of a queue not tried: an earlier one failed without /continue
    Pending,   // a file of a queue that has not ended yet
};

// "ok", "cancelled", "usage", ... "skipped", "pending".
const char* ResultKindWord(ResultKind kind);

// "http 404", "network 12029", "hash 0", "ok 0".
std::string ResultKindText(ResultKind kind, unsigned long code);

// The kind of a download's end (transfer_failure.h); its CODE is the outcome's code. A file
// that cannot be created, written or put in place for a full disk (the system's 112 or 39)
// is Disk; this computer's other failures (no memory, thread or client session) are File.
ResultKind ResultKindOf(const Outcome& outcome);

// The kind of an unpack's end: Usage when its words stopped it before it began, Ok when the
// pack was opened and every member written whole, else Pack.
ResultKind UnpackResultKind(bool usage, bool complete);

#endif
