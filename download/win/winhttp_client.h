// A WinHTTP client for one download: session, connection and request, for the systems where
// the WinINet client cannot make the secure connection (TLS 1.2 off by default, which WinINet
// cannot switch on per process, while WinHTTP can be asked for it on its session).
//
// Nothing it waits for can hold its caller for ever. The client runs asynchronously: each
// call that waits for the network is left pending while the calling thread waits for its
// completion, for the owner's abort event, or for the silence limit to pass, whichever comes
// first. The waits, the silence and the rule for an abandoned call are the pending-call
// core's (pending_call.h); this client maps WinHTTP's statuses and codes onto it. The
// callback is taken off every handle before it is closed, but for an abandoned request,
// which keeps it for WinHTTP's last word on the request; the closes return at once (WinHTTP
// ends the abandoned socket call itself later, at its own time-out or never). See
// docs/winhttp-notes.md for the measured facts.
//
// <winhttp.h> and <wininet.h> cannot meet in one file: this header is for the WinHTTP side
// only, and it holds no WinINet type.
#ifndef INSTALLHELPER_WINHTTP_CLIENT_H
#define INSTALLHELPER_WINHTTP_CLIENT_H

#include "pending_call.h"
#include "unique_handle_core.h"

#include <windows.h>
#include <winhttp.h>

#include <string>

// WinHTTP session, connection and request handles.
struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::WinHttpCloseHandle(handle); }
};
using CWinHttpHandle = CUniqueHandle<WinHttpHandleTraits>;

// The proxy the session goes through. WinHTTP does not read the user's settings the way
// WinINet does, so the caller passes what WinINet uses; an empty server means direct.
struct WinHttpProxy {
    std::wstring server; // "host:port" or WinINet's "scheme=host:port ..." list
    std::wstring bypass; // WinINet's bypass list; may be empty
};

class CWinHttpClient {
public:
    // The most one read asks for; the body's bytes pass through the target's block.
    static constexpr DWORD kBlockSize = 65536;

    // abortEvent: a manual-reset event that the owner sets, from any thread, to abandon the
    // pending call; borrowed, it outlives the client.
    // events: where the connection statuses go (name resolution, connecting), on the
    // client's threads, with WinHTTP's text in the ANSI code page; borrowed, may be null; it
    // hears nothing once the client has closed.
    CWinHttpClient(HANDLE abortEvent, DWORD silenceLimitMs, CTransportEvents* events = nullptr);
    ~CWinHttpClient();

    CWinHttpClient(const CWinHttpClient&) = delete;
    CWinHttpClient& operator=(const CWinHttpClient&) = delete;

    // The session: asynchronous, TLS 1.2 and 1.3 asked for, through `proxy`. False with the
    // reason in GetLastError.
    bool OpenSession(const std::wstring& agent, const WinHttpProxy& proxy);
    // The protocols the session asked for (WINHTTP_FLAG_SECURE_PROTOCOL_...).
    DWORD Protocols() const { return m_protocols; }
    bool Connect(const std::wstring& host, INTERNET_PORT port);
    // A GET of `path` (with its query); a secure one checks the server's certificate as the
    // system does, always. Redirects are the caller's own: the client never follows one.
    bool OpenRequest(const std::wstring& path, bool secure);

    // Sends the request with `headers` ("Name: value\r\n" lines, may be empty) and waits for
    // the response head.
    // Completed, Cancelled (the abort event was set: the call is abandoned), or Failed with
    // the transfer's failure (Silence when nothing happened for the silence limit, or the
    // client timed out: abandoned) and the client's code, as Error() has it.
    Outcome SendRequest(const std::wstring& headers);
    // The response's status code; 0 when there is none.
    DWORD StatusCode() const;
    // A response field (WINHTTP_QUERY_...) as text; `index` walks fields of the same name
    // (0: the first). False when absent.
    bool QueryField(DWORD query, std::wstring& value, DWORD index = 0) const;
    // At most `size` bytes of the body into `buffer`: `count` 0 at its end. A body cut short
    // ends like a whole one: compare with Content-Length, and for chunks see ConnectionEnded.
    Outcome Read(char* buffer, DWORD size, DWORD& count);
    // Whether the client met the end of the connection since the response head came (a
    // receive of 0 bytes). It reads no further than a body's last chunk, so for a body in
    // chunks that it has ended this means the connection cut the body.
    bool ConnectionEnded() const;

    // The code of the last failed call (ERROR_WINHTTP_...), and the reasons a certificate was
    // refused with when the system reported them (WINHTTP_CALLBACK_STATUS_FLAG_...; 0: none).
    DWORD Error() const { return m_error; }
    DWORD SecureFailureFlags() const;

    // The request, for the calls around it (authentication); null when there is none.
    HINTERNET Request() const { return m_request.get(); }

    // Closes the request, the connection (and its request), or everything; at once, also
    // with a call pending. Close waits, as the core's Release does, for WinHTTP's last word
    // on an abandoned request: true when it came for each (nothing of the calls stays).
    void CloseRequest();
    void CloseConnection();
    bool Close();

private:
    // After a call that was to complete through the callback: FALSE from the call fails it.
    Outcome Started(BOOL started, FailureOfCode failureOf);
    void CloseHandle(CWinHttpHandle& handle);

    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    CTransportEvents* const m_events;
    DWORD m_protocols = 0;
    DWORD m_error = 0;
    DWORD m_available = 0; // body bytes announced and not read yet
    CPendingCall m_call;
    CWinHttpHandle m_session;
    CWinHttpHandle m_connection;
    CWinHttpHandle m_request;
};

#endif
