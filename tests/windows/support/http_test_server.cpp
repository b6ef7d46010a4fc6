#include "http_test_server.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Reads up to the blank line that ends a request head; false when the client is gone.
bool ReadRequestHead(SOCKET socket, std::string& pending, std::string& head)
{
    for (;;) {
        // Searches before receiving, because an earlier recv may already have brought the whole
        // next head into pending.
        std::string::size_type end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            // The head keeps the line break of its last header, so that ParseRequestHead finds an
            // end for every line. The erase takes all four bytes of the blank line's mark, and
            // what follows stays for the next call.
            head = pending.substr(0, end + 2);
            pending.erase(0, end + 4);
            return true;
        }
        char buffer[4096];
        int count = ::recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
    }
}

sockaddr_in LoopbackAddress(unsigned short port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A listening socket on 127.0.0.1 at a port the system picks (answered in `port`). Starts
// Winsock for the caller, who stops it after closing the socket.
SOCKET ListenOnLoopback(int backlog, unsigned short& port)
{
    WSADATA data = {};
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = LoopbackAddress(0);
    if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0) {
        throw std::runtime_error("the test server cannot listen on 127.0.0.1");
    }
    // The socket was bound to port 0, so the port the system picked has to be asked for, and it
    // comes in network byte order.
    int length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

HttpRequest ParseRequestHead(const std::string& head)
{
    HttpRequest request;
    std::string::size_type lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    std::string::size_type space1 = requestLine.find(' ');
    std::string::size_type space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    request.path = request.target;
    std::string::size_type scheme = request.path.find("://");
    if (scheme != std::string::npos) {
        std::string::size_type slash = request.path.find('/', scheme + 3);
        request.path = slash == std::string::npos ? "/" : request.path.substr(slash);
    }
    std::string::size_type start = lineEnd + 2;
    while (start < head.size()) {
        std::string::size_type end = head.find("\r\n", start);
        std::string line = head.substr(start, end - start);
        start = end + 2;
        std::string::size_type colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string value = line.substr(colon + 1);
        // With an empty value nothing but blanks is found, and the erase then clears the whole
        // string.
        value.erase(0, value.find_first_not_of(' '));
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    return request;
}

} // namespace

std::string HttpRequest::Header(const std::string& name) const
{
    // The first header of that name wins. A missing header and an empty one both answer an empty
    // string; HasHeader tells them apart.
    for (const auto& header : headers) {
        if (EqualNoCase(header.first, name)) {
            return header.second;
        }
    }
    return std::string();
}

bool HttpRequest::HasHeader(const std::string& name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const std::pair<std::string, std::string>& header) { return EqualNoCase(header.first, name); });
}

bool CHttpExchange::Send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only a part of the bytes, so the loop goes on from where it stopped.
        // False means that the connection can no longer be used.
        int count = ::send(m_socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool CHttpExchange::Respond(int status, const std::string& reason, const std::vector<std::string>& headers,
                            const std::string& body)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& header : headers) {
        response += header + "\r\n";
    }
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // The answer to HEAD is the head that GET would have, with no body.
    return Send(m_request.method == "HEAD" ? response : response + body);
}

bool CHttpExchange::Wait(const CGate& gate)
{
    HANDLE events[] = {gate.Event(), m_stopping};
    // The gate comes first in the array, so it wins if both events are set. On false the server is
    // stopping, and the handler should send nothing more.
    return ::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
}

// A manual-reset event stays set, so one SetEvent releases every handler that waits, now or later.
CHttpTestServer::CHttpTestServer() : m_stopping(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    // The listener must exist before the thread that accepts on it. The port is known when the
    // constructor returns, and a client that connects before the first accept waits in the queue.
    m_listener = ListenOnLoopback(SOMAXCONN, m_port);
    m_acceptor = std::thread([this] { AcceptConnections(); });
}

CHttpTestServer::~CHttpTestServer()
{
    ::SetEvent(m_stopping);
    ::closesocket(m_listener);
    // The event is set and the listener closed first, which ends the accept loop. Once this thread
    // is joined, no socket or connection thread can be added, so the lists below are final.
    m_acceptor.join();
    {
        // Closing wakes a connection that waits in recv, such as one that the client keeps
        // alive for later requests; its thread then finds its socket gone from m_open.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (SOCKET socket : m_open) {
            ::closesocket(socket);
        }
        m_open.clear();
    }
    // Joined without holding m_mutex, because each connection thread needs the lock to finish.
    for (std::thread& connection : m_connections) {
        connection.join();
    }
    ::CloseHandle(m_stopping);
    ::WSACleanup();
}

std::string CHttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void CHttpTestServer::On(const std::string& path, HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second handler for the same path replaces the first and serves the requests that are
    // looked up from then on.
    m_handlers[path] = std::move(handler);
}

std::size_t CHttpTestServer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

std::vector<HttpRequest> CHttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Answers a copy, so that the lock is free while the handler runs. A handler may wait on a gate
// for a long time, and other connections and the destructor need the lock meanwhile.
HttpHandler CHttpTestServer::HandlerFor(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_handlers.find(path);
    return found != m_handlers.end() ? found->second : ServeStatus(404, "Not Found");
}

void CHttpTestServer::AcceptConnections()
{
    for (;;) {
        SOCKET socket = ::accept(m_listener, nullptr, nullptr);
        if (socket == INVALID_SOCKET) {
            return; // the listener was closed
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (::WaitForSingleObject(m_stopping, 0) == WAIT_OBJECT_0) {
            ::closesocket(socket);
            return;
        }
        m_open.push_back(socket);
        ++m_accepted;
        m_connections.emplace_back([this, socket] { ServeConnection(socket); });
    }
}

void CHttpTestServer::ServeConnection(SOCKET socket)
{
    // Lives as long as the connection, because bytes of a following request can arrive together
    // with the current one.
    std::string pending;
    std::string head;
    while (ReadRequestHead(socket, pending, head)) {
        HttpRequest request = ParseRequestHead(head);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Recorded before the handler runs, so Requests() shows a request whose handler is
            // still waiting. CPeer::SilenceBegun relies on this.
            m_requests.push_back(request);
        }
        CHttpExchange exchange(socket, request, m_stopping);
        HandlerFor(request.path)(exchange);
        if (exchange.ClosesAfter()) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Whoever takes the socket out of m_open closes it. If the destructor has done so, a second
    // close here could hit a new socket that was given the same handle value.
    auto open = std::find(m_open.begin(), m_open.end(), socket);
    if (open != m_open.end()) {
        m_open.erase(open);
        ::shutdown(socket, SD_SEND);
        ::closesocket(socket);
    }
}

HttpHandler ServeBody(const std::string& body)
{
    return [body](CHttpExchange& exchange) { exchange.Respond(200, "OK", {"Content-Type: application/octet-stream"}, body); };
}

HttpHandler ServeRefusingHead(const std::string& body, int headStatus)
{
    return [body, headStatus](CHttpExchange& exchange) {
        const HttpRequest& request = exchange.Request();
        if (request.method == "HEAD") {
            exchange.Respond(headStatus, "Refused", {}, std::string());
        } else if (request.Header("Range") == "bytes=0-0" && !body.empty()) {
            exchange.Respond(206, "Partial Content", {"Content-Range: bytes 0-0/" + std::to_string(body.size())},
                             body.substr(0, 1));
        } else {
            exchange.Respond(200, "OK", {}, body);
        }
    };
}

HttpHandler ServeBodyUntilClose(const std::string& body)
{
    // The response names no length, so the closed connection is what marks the end of the body;
    // without CloseAfter the client would go on waiting.
    return [body](CHttpExchange& exchange) {
        exchange.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
        exchange.CloseAfter();
    };
}

HttpHandler ServeChunked(const std::string& body, std::size_t chunkSize)
{
    return [body, chunkSize](CHttpExchange& exchange) {
        exchange.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + ChunkedBody(body, chunkSize));
    };
}

std::string ChunkedBody(const std::string& body, std::size_t chunkSize)
{
    std::string chunks;
    // Five bytes with chunkSize 2 give chunks of 2, 2 and 1 bytes and then the closing zero chunk;
    // an empty body gives the zero chunk alone. Sizes are written in hex, so 1000 bytes read
    // "3e8". chunkSize must be above zero, or the loop does not advance.
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        chunks += size + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

std::string CutChunkedBody(const std::string& body, std::size_t chunkSize, std::size_t sent)
{
    std::string chunks;
    for (std::size_t at = 0; at < sent && at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        const bool whole = sent - at >= chunk.size();
        chunks += size + chunk.substr(0, sent - at) + (whole ? "\r\n" : "");
    }
    return chunks;
}

HttpHandler ServeCutChunked(const std::string& body, std::size_t chunkSize, std::size_t sent)
{
    return ServeRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + CutChunkedBody(body, chunkSize, sent));
}

HttpHandler ServeStatus(int status, const std::string& reason)
{
    return [status, reason](CHttpExchange& exchange) {
        // 204 and 304 never carry a body, not even a length.
        if (status == 204 || status == 304) {
            exchange.Send("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n\r\n");
        } else {
            exchange.Respond(status, reason, {}, std::string());
        }
    };
}

HttpHandler ServeInTwoParts(const std::string& body, std::size_t early, const CGate& gate)
{
    // The gate is held by reference and must outlive the server's threads. The head announces the
    // whole body, so the client expects the rest during the wait. early may not exceed the body's
    // size, since substr throws beyond the end.
    return [&gate, body, early](CHttpExchange& exchange) {
        exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                      body.substr(0, early));
        if (exchange.Wait(gate)) {
            exchange.Send(body.substr(early));
        }
    };
}

HttpHandler ServeWhenOpen(const std::string& body, const CGate& gate)
{
    return [&gate, body](CHttpExchange& exchange) {
        if (exchange.Wait(gate)) {
            exchange.Respond(200, "OK", {}, body);
        }
    };
}

HttpHandler ServeRedirect(const std::string& location)
{
    return [location](CHttpExchange& exchange) {
        exchange.Respond(302, "Found", {"Location: " + location}, "moved");
    };
}

HttpHandler ServeAfterCredentials(int challengeStatus, const std::string& userAndPassword, const std::string& body)
{
    const bool proxy = challengeStatus == 407;
    const std::string expected = "Basic " + Base64(userAndPassword);
    // Each request without the exact expected header is challenged again, so a client can try
    // wrong credentials first and the right ones later. Any challengeStatus but 407 is served as
    // 401.
    return [=](CHttpExchange& exchange) {
        if (exchange.Request().Header(proxy ? "Proxy-Authorization" : "Authorization") == expected) {
            exchange.Respond(200, "OK", {}, body);
        } else if (proxy) {
            exchange.Respond(407, "Proxy Authentication Required", {"Proxy-Authenticate: Basic realm=\"proxy\""},
                             "<html>proxy credentials needed</html>");
        } else {
            exchange.Respond(401, "Unauthorized", {"WWW-Authenticate: Basic realm=\"files\""},
                             "<html>credentials needed for this file, please log in</html>");
        }
    };
}

std::string Base64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits and cut into four 6-bit digits. "Hi" gives 0x486900,
        // so the digits 18, 6 and 36 and one pad: "SGk=".
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) {
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (i + 2 < bytes.size()) {
            value |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += kDigits[(value >> 18) & 63];
        text += kDigits[(value >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[value & 63] : '=';
    }
    return text;
}

std::string PatternBody(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // 7 * 1024 is a multiple of 256, so the first term alone would repeat in every block of
        // 1024 bytes. The second adds 13 per block: byte 0 is 0 and byte 1024 is 13. A lost or
        // swapped block therefore shows, though the pattern repeats after 256 blocks.
        body[i] = static_cast<char>((i * 7 + i / 1024 * 13) & 0xFF);
    }
    return body;
}

// ---- Hostile peers --------------------------------------------------------------------

HttpHandler ServeRaw(const std::string& bytes)
{
    return [bytes](CHttpExchange& exchange) {
        exchange.Send(bytes);
        exchange.CloseAfter();
    };
}

HttpHandler ServeTrickled(const std::string& response, std::size_t atOnce, DWORD intervalMs)
{
    return [response, atOnce, intervalMs](CHttpExchange& exchange) {
        // A failed send means the client or the server's shutdown closed the socket.
        if (!exchange.Send(response.substr(0, atOnce))) {
            return;
        }
        // Each byte is sent after a full interval, and a closed socket is noticed at the next
        // send, so stopping the server can take up to one interval. The connection stays open
        // after the last byte.
        for (std::size_t at = atOnce; at < response.size(); ++at) {
            ::Sleep(intervalMs);
            if (!exchange.Send(response.substr(at, 1))) {
                return;
            }
        }
    };
}

void ServeRedirectChain(CHttpTestServer& server, const std::string& prefix, int hops, HttpHandler last)
{
    // With prefix "/r" and 2 hops, "/r0" leads to "/r1", that to "/r2", and "/r2" is served by
    // last. With 0 hops, last answers "/r0" directly.
    for (int hop = 0; hop < hops; ++hop) {
        server.On(prefix + std::to_string(hop), ServeRedirect(prefix + std::to_string(hop + 1)));
    }
    server.On(prefix + std::to_string(hops), std::move(last));
}

std::string ResponseWithLength(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

CUnansweredPort::CUnansweredPort()
{
    m_listener = ListenOnLoopback(0, m_port);
    const sockaddr_in address = LoopbackAddress(m_port);
    // The queue of a listener with backlog 0 holds one connection; two more attempts keep
    // it full while they wait. None is ever accepted.
    for (int i = 0; i < 3; ++i) {
        SOCKET filler = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Non-blocking, because a connect to a full queue would otherwise hold up the constructor.
        // The fillers stay open as members to keep their places until the destructor closes them.
        u_long nonBlocking = 1;
        ::ioctlsocket(filler, FIONBIO, &nonBlocking);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        m_fillers.push_back(filler);
    }
    ::Sleep(200);
}

CUnansweredPort::~CUnansweredPort()
{
    for (SOCKET filler : m_fillers) {
        ::closesocket(filler);
    }
    ::closesocket(m_listener);
    ::WSACleanup();
}

std::string CUnansweredPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

bool CUnansweredPort::ConnectHangs(DWORD waitMs) const
{
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    u_long nonBlocking = 1;
    ::ioctlsocket(probe, FIONBIO, &nonBlocking);
    const sockaddr_in address = LoopbackAddress(m_port);
    ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(probe, &writable);
    // Winsock reports a refused connect in the third set and a completed one in the second.
    // Watching both keeps a refusal from passing for a hang.
    fd_set failed = writable;
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500,000.
    timeval wait = {static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000};
    // Zero means that the time ran out with the connect neither completed nor refused.
    const bool pending = ::select(0, nullptr, &writable, &failed, &wait) == 0;
    ::closesocket(probe);
    return pending;
}

unsigned short ClosedPort()
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    // Binds to port 0 to learn a free port and closes the socket without ever listening, so that a
    // connect to the port finds no listener.
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::closesocket(probe);
    ::WSACleanup();
    return ntohs(address.sin_port);
}
