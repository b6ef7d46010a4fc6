// How a download's calls end, in the system's own words: from one call of a client up to the
// whole download, it completed, was cancelled at the user's request, or failed, and then with
// which of the transfer's failures. Each transport maps its client's codes into these (the
// code kept, for the text to show); the worker decides by them what comes next
// (transfer_plan.h); the display maps each to its text (FailureTextId), and the plugin to the
// kind a script branches on (result_kind.h). Nothing here knows a client: a transport hands
// its client's numbers in (ClientFailureCodes).
#ifndef INSTALLHELPER_TRANSFER_FAILURE_H
#define INSTALLHELPER_TRANSFER_FAILURE_H

#include <cstddef>
#include <cstdint>
#include <string>

enum class Ending { Completed, Cancelled, Failed };

enum class TransferFailure {
    None,
    // The call's own words.
    Usage,              // options, arguments or a translation table that stop the call
    BadUrl,             // the URL or a mirror is no URL that can be downloaded
    // This computer.
    NotStarted,         // no client session, thread, memory or SHA-256 for the download
    FileNotCreated,     // the output file could not be created
    FileNotWritten,     // a block could not be written, or the file emptied for a new start
    FileNotPlaced,      // the complete file could not be put in the destination's place
    // The way to the server.
    ConnectFailed,      // no connection, or no request on it, could be made or sent
    ClosedBeforeAnswer, // a request's connection closed or was reset before any answer
    EmptyAnswer,        // ... or it closed before a single byte of one came
    SecureChannel,      // the client could negotiate no TLS with the server
    NoSecureConnection, // ... and neither could any client after it (the last one's answer)
    Certificate,        // the server's certificate was refused
    Silence,            // nothing came for the silence limit
    ConnectionBroken,   // the body's connection broke, or ended short of its framing
    // The server's answer.
    HttpStatus,         // a status that is no file: the code is the status
    NoValidResponse,    // no HTTP/1.x answer, a length that cannot be trusted, a wrong part
    RedirectFailed,     // too many redirects, or to an address that cannot be downloaded
    RedirectTooLong,    // to an address longer than a download may have
    InsecureRedirect,   // from https to anything less
    HashMismatch,       // the file came with another SHA-256 than the one asked for
};

// How a call ended; a completed or cancelled one has no failure and code 0.
struct Outcome {
    Ending ending = Ending::Completed;
    TransferFailure failure = TransferFailure::None;
    // The number the failure's text shows: the client's or the system's error code, the HTTP
    // status; 0 for none.
    std::uint32_t code = 0;
};

// How a whole call ended (a download, and the calls over it), with the text that says why it
// did not complete, in UTF-8: a failure's as its box shows it, a Cancelled call's "The
// download was cancelled"; empty after a completed call. Nothing learns an outcome from its
// text: the ending and the failure say it.
struct CallOutcome : Outcome {
    std::string text;
};

inline Outcome CompletedOutcome()
{
    return Outcome();
}
inline Outcome CancelledOutcome()
{
    return {Ending::Cancelled, TransferFailure::None, 0};
}
inline Outcome FailedOutcome(TransferFailure failure, std::uint32_t code = 0)
{
    return {Ending::Failed, failure, code};
}

// The codes the transfer shows for failures it finds itself, as the texts have always shown
// them (the system's internet client's numbers for the same failures).
constexpr std::uint32_t kTimedOutCode = 12002;
constexpr std::uint32_t kConnectionAbortedCode = 12030;
constexpr std::uint32_t kInsecureRedirectCode = 12040;
constexpr std::uint32_t kRedirectFailedCode = 12156;

// The string-table text of a failure (string_ids.h), with the code as its %1 where it has
// one; 0 for a failure whose text its caller makes (Usage). With serverAnswerNamed, an HTTP
// status names the server's answer (IDS_SERVER_ANSWERED) rather than a bare number.
unsigned FailureTextId(TransferFailure failure, bool serverAnswerNamed = false);

// A client's codes for what a failed call met, filled in by its transport.
struct ClientFailureCodes {
    std::uint32_t timedOut;
    std::uint32_t secureChannel;
    // The connection closed or was reset, or what came was no answer at all.
    std::uint32_t closedBeforeAnswer[3];
    // A certificate the client refused, for any of its reasons; 0 ends the list early.
    std::uint32_t certificate[10];
};

// What a failed send of a request met: Silence, SecureChannel, Certificate,
// ClosedBeforeAnswer, or else ConnectFailed.
TransferFailure SendFailureOf(const ClientFailureCodes& codes, std::uint32_t error);
// What a failed read of a body met: Silence, or else ConnectionBroken.
TransferFailure ReadFailureOf(const ClientFailureCodes& codes, std::uint32_t error);

#endif
