// A scripted HTTP server inside the test process, on 127.0.0.1 only. Each path has a
// handler that writes whatever bytes the case needs: lengths, chunked bodies, challenges,
// redirects, bodies held back or cut short. Every request is recorded for the test.
#ifndef INSTALLHELPER_TESTS_HTTP_TEST_SERVER_H
#define INSTALLHELPER_TESTS_HTTP_TEST_SERVER_H

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method;
    std::string target; // as sent: a path, or an absolute URL when sent to a proxy
    std::string path;   // the target without scheme and authority
    std::vector<std::pair<std::string, std::string>> headers;

    // The value of the first header of that name (any case), as sent; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// A manual gate that handlers wait at until the test opens it.
class CGate {
public:
    CGate() : m_event(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~CGate() { ::CloseHandle(m_event); }
    CGate(const CGate&) = delete;
    CGate& operator=(const CGate&) = delete;

    void Open() { ::SetEvent(m_event); }
    HANDLE Event() const { return m_event; }

private:
    HANDLE m_event;
};

// One request on one connection, as a handler sees it.
class CHttpExchange {
public:
    CHttpExchange(SOCKET socket, HttpRequest request, HANDLE stopping)
        : m_socket(socket), m_request(std::move(request)), m_stopping(stopping)
    {
    }

    const HttpRequest& Request() const { return m_request; }

    // Sends raw bytes; false once the client has gone.
    bool Send(const std::string& bytes);
    // A whole response with a Content-Length header; `headers` are complete lines
    // without their CR LF.
    bool Respond(int status, const std::string& reason, const std::vector<std::string>& headers,
                 const std::string& body);
    // Closes the connection once the handler returns, instead of waiting for another
    // request on it.
    void CloseAfter() { m_closeAfter = true; }
    bool ClosesAfter() const { return m_closeAfter; }
    // Waits until the gate opens; false when the server is being stopped instead.
    bool Wait(const CGate& gate);

private:
    SOCKET m_socket;
    HttpRequest m_request;
    HANDLE m_stopping;
    bool m_closeAfter = false;
};

using HttpHandler = std::function<void(CHttpExchange&)>;

class CHttpTestServer {
public:
    CHttpTestServer();
    ~CHttpTestServer();
    CHttpTestServer(const CHttpTestServer&) = delete;
    CHttpTestServer& operator=(const CHttpTestServer&) = delete;

    unsigned short Port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string Url(const std::string& path) const;

    // The handler for requests whose path is `path`; other paths get 404.
    void On(const std::string& path, HttpHandler handler);
    std::vector<HttpRequest> Requests() const;
    // The connections accepted so far.
    std::size_t Connections() const;

private:
    void AcceptConnections();
    void ServeConnection(SOCKET socket);
    HttpHandler HandlerFor(const std::string& path) const;

    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    HANDLE m_stopping;
    mutable std::mutex m_mutex;
    std::map<std::string, HttpHandler> m_handlers;
    std::vector<HttpRequest> m_requests;
    std::vector<SOCKET> m_open;
    std::size_t m_accepted = 0;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// Handlers for the usual answers.
HttpHandler ServeBody(const std::string& body);                 // 200 with Content-Length
HttpHandler ServeBodyUntilClose(const std::string& body);       // 200, the end of the body is the close
// A server without HEAD: headStatus (404, 405, 501) to HEAD, a 206 of the first byte to a GET
// of "Range: bytes=0-0", 200 with the body to any other GET.
HttpHandler ServeRefusingHead(const std::string& body, int headStatus);
HttpHandler ServeChunked(const std::string& body, std::size_t chunkSize);
// `body` in the chunked transfer coding, `chunkSize` bytes a chunk, with the last chunk.
std::string ChunkedBody(const std::string& body, std::size_t chunkSize);
// The same cut short after `sent` bytes of the body, with no last chunk: inside a chunk
// whose size line announces more, or (`sent` at a chunk's end) right after that chunk.
std::string CutChunkedBody(const std::string& body, std::size_t chunkSize, std::size_t sent);
// A 200 in chunks of `chunkSize` bytes, cut after `sent` bytes of `body` (CutChunkedBody),
// then the close.
HttpHandler ServeCutChunked(const std::string& body, std::size_t chunkSize, std::size_t sent);
HttpHandler ServeStatus(int status, const std::string& reason); // that status, empty body
HttpHandler ServeRedirect(const std::string& location);         // 302 to location
// 200 with the full length announced: the first `early` bytes at once, the rest once the
// gate opens. A gate that never opens is a body that stalls on an open connection.
HttpHandler ServeInTwoParts(const std::string& body, std::size_t early, const CGate& gate);
// Nothing at all until the gate opens, then the whole response. A gate that never opens is
// a server that accepts and never answers.
HttpHandler ServeWhenOpen(const std::string& body, const CGate& gate);
// Answers `challengeStatus` (401 or 407) with a Basic challenge until the request carries
// `credentialsHeader` with exactly "Basic " + base64(userAndPassword), then the body.
HttpHandler ServeAfterCredentials(int challengeStatus, const std::string& userAndPassword, const std::string& body);

std::string Base64(const std::string& bytes);

// A port on 127.0.0.1 where nothing listens.
unsigned short ClosedPort();

// A body of `size` bytes that differ from block to block, so that a lost or repeated
// block shows.
std::string PatternBody(std::size_t size);

// ---- Hostile peers: servers that stall, trickle, lie about lengths or never answer ----

// Sends `bytes` exactly as given, then closes the connection: responses that break the
// rules (no status line, another protocol's banner, contradicting lengths).
HttpHandler ServeRaw(const std::string& bytes);
// Sends `response` with its first `atOnce` bytes at once and then one byte every
// `intervalMs`, until it is all sent or the client (or the server) has gone.
HttpHandler ServeTrickled(const std::string& response, std::size_t atOnce, DWORD intervalMs);
// Registers `prefix` + "0" ... `prefix` + (hops - 1), each a 302 to the next number, and
// `prefix` + hops answered by `last`: a chain of `hops` redirects.
void ServeRedirectChain(CHttpTestServer& server, const std::string& prefix, int hops, HttpHandler last);
// A whole 200 response as bytes: its head, with the body's Content-Length, and the body.
std::string ResponseWithLength(const std::string& body);

// A port on 127.0.0.1 where a TCP connect never completes: the listener's accept queue
// (backlog 0) is filled at start and never served, so the system drops every further
// connection request, as a host that does not answer would.
class CUnansweredPort {
public:
    CUnansweredPort();
    ~CUnansweredPort();
    CUnansweredPort(const CUnansweredPort&) = delete;
    CUnansweredPort& operator=(const CUnansweredPort&) = delete;

    unsigned short Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // Whether a connect from this process to the port is still pending after `waitMs`
    // (the set-up check: false means the system accepted it after all).
    bool ConnectHangs(DWORD waitMs) const;

private:
    SOCKET m_listener = INVALID_SOCKET;
    std::vector<SOCKET> m_fillers;
    unsigned short m_port = 0;
};

#endif
