// A WinHTTP client for one download: session, connection and request, for the systems where
// the WinINet client cannot make the secure connection (TLS 1.2 off by default, which WinINet
// cannot switch on per process, while WinHTTP can be asked for it on its session).
//
// Nothing it waits for can hold its caller for ever. The client runs asynchronously: each
// call that waits for the network is left pending while the calling thread waits for its
// completion, for the owner's abort event, or for the silence limit to pass, whichever comes
// first. An abandoned call is left to WinHTTP: the callback is taken off every handle before
// it is closed, and the closes return at once (WinHTTP ends the abandoned socket call itself
// later, at its own time-out or never). See docs/winhttp-notes.md for the measured facts.
//
// <winhttp.h> and <wininet.h> cannot meet in one file: this header is for the WinHTTP side
// only, and it holds no WinINet type.
#ifndef INSTALLHELPER_WINHTTP_CLIENT_H
#define INSTALLHELPER_WINHTTP_CLIENT_H

#include "unique_handle_core.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>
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

// Where the client's connection statuses go (name resolution, connecting), on the client's
// threads, with the text WinHTTP gives (a name, an address); until the client closes.
class CWinHttpStatusSink {
public:
    virtual void OnConnectionStatus(DWORD status, const std::wstring& text) = 0;

protected:
    ~CWinHttpStatusSink() = default;
};

enum class WinHttpCallEnd {
    Succeeded,
    Aborted, // the abort event was set: the call is abandoned
    Silent,  // nothing happened for the silence limit (or the client timed out): abandoned
    Failed,  // the client failed the call: Error() says why
};

class CWinHttpCallTarget; // what the client's callbacks reach (winhttp_call_target.h)

class CWinHttpClient {
public:
    // abortEvent: a manual-reset event that the owner sets, from any thread, to abandon the
    // pending call; borrowed, it outlives the client.
    // sink: borrowed, may be null; it hears nothing once the client has closed.
    CWinHttpClient(HANDLE abortEvent, DWORD silenceLimitMs, CWinHttpStatusSink* sink = nullptr);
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
    WinHttpCallEnd SendRequest(const std::wstring& headers);
    // The response's status code; 0 when there is none.
    DWORD StatusCode() const;
    // A response field (WINHTTP_QUERY_...) as text; `index` walks fields of the same name
    // (0: the first). False when absent.
    bool QueryField(DWORD query, std::wstring& value, DWORD index = 0) const;
    // At most `size` bytes of the body into `buffer`: `count` 0 at its end. A body cut short
    // ends like a whole one: compare with Content-Length, and for chunks see ConnectionEnded.
    WinHttpCallEnd Read(char* buffer, DWORD size, DWORD& count);
    // Whether the client met the end of the connection since the response head came (a
    // receive of 0 bytes). It reads no further than a body's last chunk, so for a body in
    // chunks that it has ended this means the connection cut the body.
    bool ConnectionEnded() const;

    // The code of the last Failed call (ERROR_WINHTTP_...), and the reasons a certificate was
    // refused with when the system reported them (WINHTTP_CALLBACK_STATUS_FLAG_...; 0: none).
    DWORD Error() const { return m_error; }
    DWORD SecureFailureFlags() const;

    // The request, for the calls around it (authentication); null when there is none.
    HINTERNET Request() const { return m_request.get(); }

    // Closes the request, the connection (and its request), or everything; at once, also
    // with a call pending.
    void CloseRequest();
    void CloseConnection();
    void Close();

private:

    // After a call that was to complete through the callback: FALSE from the call fails it.
    WinHttpCallEnd Started(BOOL started);
    WinHttpCallEnd Await();
    void CloseHandle(CWinHttpHandle& handle);
    bool NewTarget();

    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    const HANDLE m_abortEvent;
    const DWORD m_silenceLimitMs;
    CWinHttpStatusSink* const m_sink;
    DWORD m_protocols = 0;
    DWORD m_error = 0;
    DWORD m_available = 0; // body bytes announced and not read yet
    // A call was left pending and not completed: WinHTTP may still complete it.
    bool m_pending = false;
    std::unique_ptr<CWinHttpCallTarget> m_target;
    CWinHttpHandle m_session;
    CWinHttpHandle m_connection;
    CWinHttpHandle m_request;
};

#endif
