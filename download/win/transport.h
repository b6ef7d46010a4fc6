// What the transfer's steps ask of the HTTP client that carries them out: a session, a
// connection to one server, one request at a time on it, its response fields and body, and
// the credentials prompt. The WinINet transport (wininet_transport.h) is the one in use; a
// transport over another client sits beside it behind the same interface. This header
// names no client's types, so that each transport's own header can stay in its own
// translation unit (<wininet.h> and <winhttp.h> cannot share one).
//
// Every call answers how it ended (transfer_failure.h): the transport maps its client's codes
// into the transfer's failures, and keeps the code for the text. None of them ends the run or
// reports anything: the worker decides what an outcome means.
#ifndef INSTALLHELPER_TRANSPORT_H
#define INSTALLHELPER_TRANSPORT_H

#include "response_framing.h"
#include "transfer_failure.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// How a client's call on behalf of a transport maps the client's code of a failed call into
// the transfer's failures (transfer_failure.h: SendFailureOf, ReadFailureOf).
using FailureOfCode = TransferFailure (*)(const ClientFailureCodes& codes, std::uint32_t error);

// The response fields the transfer reads.
enum class ResponseField {
    Head,             // the whole response head as received, lines ended by CR LF
    ContentLength,
    TransferEncoding,
    Location,
    ContentRange,
    EntityTag,
    LastModified,
    AcceptRanges,
    Date,
    ContentType,
    StatusText        // the reason phrase of the status line, as the server sent it
};

// Where a connection goes and what its request asks for.
struct TransportTarget {
    DWORD serviceType = 0; // the URL's service code (url_split.h): a first URL may name any
    bool secure = false;   // https: the request goes over TLS with the certificate checks on
    std::string server;
    std::uint16_t port = 0;
    std::string object;  // path and query
    std::string verb;    // the request's method; empty: GET
};

// The proxy a session goes through, as the user's settings name it for WinINet: a server
// ("host:port", or "scheme=host:port ..." entries) and the hosts it is bypassed for; an empty
// server: none.
struct TransportProxy {
    std::string server;
    std::string bypass;
};

// Connection events the transport passes on as they happen, on the client's threads: name
// resolution and connecting, as status message ids with the client's text (a name, an
// address).
class CTransportEvents {
public:
    virtual void ShowConnectionStatus(UINT messageId, const std::string& text) = 0;

protected:
    ~CTransportEvents() = default;
};

class CTransport {
public:
    virtual ~CTransport() = default;

    // Completed, or Failed with the code of the client's call that failed, read right after
    // it: NotStarted for a session, ConnectFailed for a connection or a request. The agent
    // is UTF-8; every other text here is 8-bit in the ANSI code page.
    virtual Outcome OpenSession(const std::string& agent) = 0;
    virtual Outcome Connect(const TransportTarget& target) = 0;
    // extraFields: request fields to add (each line ended by CR LF); empty for none.
    virtual Outcome OpenRequest(const TransportTarget& target, const std::string& extraFields) = 0;

    // These wait for the network: Cancelled when the abort event was set meanwhile (the
    // call is abandoned), Failed with Silence when nothing came for the silence limit (the
    // same), else as the client's code means for a send (SendFailureOf) or a read
    // (ReadFailureOf).
    virtual Outcome SendRequest() = 0;
    // At most `size` bytes; count 0 at the end of the body.
    virtual Outcome ReadBody(char* buffer, DWORD size, DWORD& count) = 0;
    // After a read gave the end of a body in chunks: what the client showed of that end
    // (response_framing.h). The request may be closed by it.
    virtual ChunkedEnd EndOfChunkedBody() = 0;

    // False when the response has no status (not HTTP at all).
    virtual bool QueryStatus(unsigned& status) = 0;
    // The first field of that name; false when there is none.
    virtual bool QueryField(ResponseField field, std::string& value) = 0;
    // Every field of that name, in order.
    virtual std::vector<std::string> QueryFields(ResponseField field) = 0;

    // Shows the credentials prompt for the challenge in hand, owned by `owner`: true when
    // the user gave credentials and the request is to be sent again with them.
    virtual bool AskForCredentials(HWND owner) = 0;

    // Each close abandons a call still pending on what it closes.
    virtual void CloseRequest() = 0;
    virtual void CloseConnection() = 0;
    // Request, connection and session, in that order; after the run only.
    virtual void Close() = 0;
};

#endif
