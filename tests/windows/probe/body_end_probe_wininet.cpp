// The WinINet side of the body-end probe, in three read loops: synchronous 1024-byte
// InternetReadFile calls; the asynchronous loop the transport runs (InternetReadFileEx with
// IRF_NO_WAIT, completions through the status callback); and asynchronous reads that wait
// (InternetReadFileEx with no flag). Each against every shape of chunks, and then the
// request's close with the callback still on.
// winsock2.h (through the server) must come before windows.h.
#include "body_end_probe.h"

#include "stuck_call.h"
#include "unique_handle.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace {

enum class Loop { Synchronous, WithoutWait, ThatWaits };

// What the callback saw, and the completion of the pending call.
struct CallbackLog {
    std::mutex lock;
    std::string statuses;
    bool recording = false;
    bool connectionClosed = false;
    HANDLE completed = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    DWORD_PTR result = 0;
    DWORD error = 0;

    ~CallbackLog() { ::CloseHandle(completed); }

    void Mark(const char* mark)
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses += mark;
    }
};

void CALLBACK Callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength)
{
    auto* log = reinterpret_cast<CallbackLog*>(context);
    if (log == nullptr) {
        return;
    }
    if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
        const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        log->result = result->dwResult;
        log->error = result->dwError;
        ::SetEvent(log->completed);
        return;
    }
    std::lock_guard<std::mutex> guard(log->lock);
    if (!log->recording) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, " 0x%lx", status);
    log->statuses += text;
    if (status == INTERNET_STATUS_RESPONSE_RECEIVED && info != nullptr && infoLength >= sizeof(DWORD)) {
        log->statuses += "(" + std::to_string(*static_cast<DWORD*>(info)) + ")";
    }
    if (status == INTERNET_STATUS_CLOSING_CONNECTION || status == INTERNET_STATUS_CONNECTION_CLOSED) {
        log->connectionClosed = true;
    }
}

class CRequest {
public:
    CRequest(unsigned short port, Loop loop) : m_loop(loop)
    {
        const DWORD sessionFlags = loop == Loop::Synchronous ? 0 : INTERNET_FLAG_ASYNC;
        m_session.reset(::InternetOpenA("body end probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, sessionFlags));
        ::InternetSetStatusCallbackA(m_session.get(), Callback);
        const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&m_log);
        m_connection.reset(::InternetConnectA(m_session.get(), "127.0.0.1", port, nullptr, nullptr,
                                              INTERNET_SERVICE_HTTP, 0, context));
        const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
        m_request.reset(::HttpOpenRequestA(m_connection.get(), nullptr, "/file", nullptr, nullptr, nullptr, flags, context));
    }

    ~CRequest()
    {
        ::InternetSetStatusCallbackA(m_session.get(), nullptr);
    }

    bool Send(DWORD& error)
    {
        if (::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
            return true;
        }
        return m_loop != Loop::Synchronous && Finished(error);
    }

    void StartRecording()
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        m_log.recording = true;
    }

    // Whether the client holds the connection as one to keep (IDSI_FLAG_KEEP_ALIVE).
    std::string SocketInfo()
    {
        INTERNET_DIAGNOSTIC_SOCKET_INFO info = {};
        DWORD size = sizeof info;
        if (!::InternetQueryOptionA(m_request.get(), INTERNET_OPTION_DIAGNOSTIC_SOCKET_INFO, &info, &size)) {
            return "socket info failed " + std::to_string(::GetLastError());
        }
        return (info.Flags & IDSI_FLAG_KEEP_ALIVE) != 0 ? "kept alive" : "not kept alive";
    }

    // One read as the row's loop does it: count 0 at the end; false with error on failure.
    bool Read(char* buffer, DWORD size, DWORD& count, DWORD& error)
    {
        if (m_loop == Loop::Synchronous) {
            if (::InternetReadFile(m_request.get(), buffer, size, &count)) {
                return true;
            }
            error = ::GetLastError();
            return false;
        }
        for (;;) {
            INTERNET_BUFFERSA buffers = {};
            buffers.dwStructSize = sizeof buffers;
            buffers.lpvBuffer = buffer;
            buffers.dwBufferLength = size;
            const DWORD flags = m_loop == Loop::WithoutWait ? IRF_NO_WAIT : 0;
            if (::InternetReadFileExA(m_request.get(), &buffers, flags, reinterpret_cast<DWORD_PTR>(&m_log))) {
                count = buffers.dwBufferLength;
                return true;
            }
            if (!Finished(error)) {
                return false;
            }
            if (m_loop == Loop::ThatWaits) {
                count = buffers.dwBufferLength;
                return true;
            }
        }
    }

    // After the end: one more read and the data available, then the request's close with
    // the callback on.
    std::string AfterTheEnd()
    {
        char buffer[1024];
        DWORD count = 0;
        DWORD error = 0;
        std::string text = Read(buffer, sizeof buffer, count, error) ? "one more read: " + std::to_string(count)
                                                                      : "one more read failed: " + std::to_string(error);
        DWORD available = 0;
        text += ::InternetQueryDataAvailable(m_request.get(), &available, 0, 0)
                    ? ", available " + std::to_string(available)
                    : ", available failed " + std::to_string(::GetLastError());
        m_log.Mark(" |end|");
        m_request.reset();
        ::Sleep(200);
        m_log.Mark(" |closed|");
        return text;
    }

    void Take(ReadEnd& end)
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        end.statuses = m_log.statuses;
        end.connectionClosed = m_log.connectionClosed;
    }

private:
    // After a FALSE from an asynchronous call: true when it completed with success.
    bool Finished(DWORD& error)
    {
        error = ::GetLastError();
        if (error != ERROR_IO_PENDING) {
            return false;
        }
        if (::WaitForSingleObject(m_log.completed, 10000) != WAIT_OBJECT_0) {
            error = WAIT_TIMEOUT;
            return false;
        }
        error = m_log.error;
        return m_log.result != 0;
    }

    Loop m_loop;
    CallbackLog m_log;
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
};

void ProbeRow(const ChunkedShape& shape, Loop loop, DWORD blockSize)
{
    CHttpTestServer server;
    server.On("/file", ServeShape(shape));
    ReadEnd end;
    CRequest request(server.Port(), loop);
    DWORD error = 0;
    ASSERT_TRUE(request.Send(error)) << error;
    request.StartRecording();
    const std::string socketInfo = request.SocketInfo();
    std::string buffer(blockSize, '\0');
    for (;;) {
        DWORD count = 0;
        if (!request.Read(&buffer[0], blockSize, count, end.error)) {
            end.failed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        end.bytes += count;
    }
    end.more = "after the head: " + socketInfo + "; " + request.AfterTheEnd();
    request.Take(end);
    PrintFigures(Figures(end));

    // The client ends a cut body as it ends a whole one ...
    EXPECT_FALSE(end.failed) << end.error;
    EXPECT_EQ(end.bytes, shape.bodyBytes);
    // ... and keeps the connection of an answer that asked for it to be kept only when it
    // found the last chunk and the empty line after it.
    EXPECT_EQ(end.connectionClosed, shape.ends != Ends::Whole || !shape.Persistent());
    EXPECT_EQ(socketInfo, shape.Persistent() ? "kept alive" : "not kept alive");
}

class WinInetChunkedEnd : public ::testing::TestWithParam<ChunkedShape> {};

TEST_P(WinInetChunkedEnd, Synchronous1024ByteReads)
{
    ProbeRow(GetParam(), Loop::Synchronous, 1024);
}

TEST_P(WinInetChunkedEnd, AsynchronousReadsWithoutWait)
{
    ProbeRow(GetParam(), Loop::WithoutWait, 65536);
}

TEST_P(WinInetChunkedEnd, AsynchronousReadsThatWait)
{
    ProbeRow(GetParam(), Loop::ThatWaits, 65536);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WinInetChunkedEnd, ::testing::ValuesIn(ChunkedShapes()),
                         [](const ::testing::TestParamInfo<ChunkedShape>& row) { return std::string(row.param.name); });

} // namespace
