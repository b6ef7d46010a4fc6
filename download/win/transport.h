// What the transfer's steps ask of the HTTP client that carries them out: a session, a
// connection to one server, one request at a time on it, its response fields and body, and
// the credentials prompt. The WinINet transport (wininet_transport.h) is the one in use; a
// transport over another client sits beside it behind the same interface. This header
// names no client's types, so that each transport's own header can stay in its own
// translation unit (<wininet.h> and <winhttp.h> cannot share one).
//
// The calls that wait for the network (send, body read) answer how the wait ended; none of
// them ends the run or reports anything: the worker decides what an outcome means.
#ifndef INSTALLHELPER_TRANSPORT_H
#define INSTALLHELPER_TRANSPORT_H

#include "response_framing.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// How a call that may wait for the network ended.
enum class CallOutcome {
    Completed, // done; a body read has its count
    Failed,    // with the error code as the end report shows it
    Aborted,   // the abort event was set while the call was pending: the call is abandoned
    Silent     // nothing came for the silence limit: the call is abandoned
};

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

    // Each answers 0, or the error code of the call that failed, read right after it. The
    // agent is UTF-8; every other text here is 8-bit in the ANSI code page.
    virtual DWORD OpenSession(const std::string& agent) = 0;
    virtual DWORD Connect(const TransportTarget& target) = 0;
    // extraFields: request fields to add (each line ended by CR LF); empty for none.
    virtual DWORD OpenRequest(const TransportTarget& target, const std::string& extraFields) = 0;

    virtual CallOutcome SendRequest(DWORD& error) = 0;
    // At most `size` bytes; count 0 at the end of the body.
    virtual CallOutcome ReadBody(char* buffer, DWORD size, DWORD& count, DWORD& error) = 0;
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
