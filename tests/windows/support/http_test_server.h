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
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// Handlers for the usual answers.
HttpHandler ServeBody(const std::string& body);                 // 200 with Content-Length
HttpHandler ServeBodyUntilClose(const std::string& body);       // 200, the end of the body is the close
HttpHandler ServeChunked(const std::string& body, std::size_t chunkSize);
HttpHandler ServeStatus(int status, const std::string& reason); // that status, empty body
HttpHandler ServeRedirect(const std::string& location);         // 302 to location
// Answers `challengeStatus` (401 or 407) with a Basic challenge until the request carries
// `credentialsHeader` with exactly "Basic " + base64(userAndPassword), then the body.
HttpHandler ServeAfterCredentials(int challengeStatus, const std::string& userAndPassword, const std::string& body);

std::string Base64(const std::string& bytes);

// A port on 127.0.0.1 where nothing listens.
unsigned short ClosedPort();

// A body of `size` bytes that differ from block to block, so that a lost or repeated
// block shows.
std::string PatternBody(std::size_t size);

#endif
