// The WinHTTP side of the body-end probe: the asynchronous loop the second transport runs
// (WinHttpQueryDataAvailable, then WinHttpReadData of what it announced), against every
// shape of chunks, over plain http, and then the request's close with the callback on.
// winsock2.h (through the server) must come before windows.h.
#include "body_end_probe.h"

#include "stuck_call.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winhttp.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace {

struct CallbackLog {
    std::mutex lock;
    std::string statuses;
    bool recording = false;
    bool receivedNothing = false;
    HANDLE completed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    bool succeeded = false;
    DWORD error = 0;
    DWORD count = 0;

    ~CallbackLog() { ::CloseHandle(completed); }

    void Complete(bool ok, DWORD code, DWORD bytes)
    {
        succeeded = ok;
        error = code;
        count = bytes;
        ::SetEvent(completed);
    }

    void Mark(const char* mark)
    {
        std::lock_guard<std::mutex> guard(lock);
        statuses += mark;
    }

    void Record(DWORD status, LPVOID info, DWORD infoLength)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!recording) {
            return;
        }
        char text[32];
        std::snprintf(text, sizeof text, " 0x%lx", status);
        statuses += text;
        if (status == WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED && info != nullptr && infoLength >= sizeof(DWORD)) {
            const DWORD received = *static_cast<DWORD*>(info);
            statuses += "(" + std::to_string(received) + ")";
            receivedNothing = receivedNothing || received == 0;
        }
    }
};

void CALLBACK Callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength)
{
    auto* log = reinterpret_cast<CallbackLog*>(context);
    if (log == nullptr) {
        return;
    }
    log->Record(status, info, infoLength);
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        log->Complete(true, 0, 0);
        break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        log->Complete(true, 0, *static_cast<DWORD*>(info));
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        log->Complete(true, 0, infoLength);
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        log->Complete(false, static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
        break;
    default:
        break;
    }
}

class CRequest {
public:
    explicit CRequest(unsigned short port)
    {
        m_session = ::WinHttpOpen(L"body end probe", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        ::WinHttpSetStatusCallback(m_session, Callback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
        m_connection = ::WinHttpConnect(m_session, L"127.0.0.1", port, 0);
        m_request = ::WinHttpOpenRequest(m_connection, L"GET", L"/file", nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_REFRESH);
    }

    ~CRequest()
    {
        for (HINTERNET handle : {m_request, m_connection, m_session}) {
            if (handle != nullptr) {
                ::WinHttpSetStatusCallback(handle, nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
                ::WinHttpCloseHandle(handle);
            }
        }
    }

    bool Send()
    {
        const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&m_log);
        return Await(::WinHttpSendRequest(m_request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                          context)) &&
               Await(::WinHttpReceiveResponse(m_request, nullptr));
    }

    void StartRecording()
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        m_log.recording = true;
    }

    // One read as the transport does it: count 0 at the end.
    bool Read(char* buffer, DWORD size, DWORD& count)
    {
        count = 0;
        if (!Await(::WinHttpQueryDataAvailable(m_request, nullptr))) {
            return false;
        }
        const DWORD available = m_log.count < size ? m_log.count : size;
        if (available == 0) {
            return true;
        }
        if (!Await(::WinHttpReadData(m_request, buffer, available, nullptr))) {
            return false;
        }
        count = m_log.count;
        return true;
    }

    DWORD Error() const { return m_log.error; }

    // The request's close with the callback on.
    void Close()
    {
        m_log.Mark(" |end|");
        ::WinHttpCloseHandle(m_request);
        m_request = nullptr;
        ::Sleep(200);
        m_log.Mark(" |closed|");
    }

    void Take(ReadEnd& end)
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        end.statuses = m_log.statuses;
        end.receivedNothing = m_log.receivedNothing;
    }

private:
    bool Await(BOOL started)
    {
        if (!started) {
            m_log.error = ::GetLastError();
            return false;
        }
        if (::WaitForSingleObject(m_log.completed, 10000) != WAIT_OBJECT_0) {
            m_log.error = WAIT_TIMEOUT;
            return false;
        }
        return m_log.succeeded;
    }

    CallbackLog m_log;
    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
    HINTERNET m_request = nullptr;
};

class WinHttpChunkedEnd : public ::testing::TestWithParam<ChunkedShape> {};

TEST_P(WinHttpChunkedEnd, AsynchronousReadsOfWhatIsAvailable)
{
    const ChunkedShape& shape = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeShape(shape));
    ReadEnd end;
    CRequest request(server.Port());
    ASSERT_TRUE(request.Send()) << request.Error();
    request.StartRecording();
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!request.Read(buffer, sizeof buffer, count)) {
            end.failed = true;
            end.error = request.Error();
            break;
        }
        if (count == 0) {
            break;
        }
        end.bytes += count;
    }
    DWORD count = 0;
    end.more = request.Read(buffer, sizeof buffer, count) ? "one more read: " + std::to_string(count)
                                                          : "one more read failed: " + std::to_string(request.Error());
    request.Close();
    request.Take(end);
    PrintFigures(Figures(end));

    // The client ends a cut body as it ends a whole one ...
    EXPECT_FALSE(end.failed) << end.error;
    EXPECT_EQ(end.bytes, shape.bodyBytes);
    // ... and a receive of 0 bytes (the connection's end) comes only where it cut the body:
    // the client reads no further than the last chunk's line.
    EXPECT_EQ(end.receivedNothing, shape.ends == Ends::Cut);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WinHttpChunkedEnd, ::testing::ValuesIn(ChunkedShapes()),
                         [](const ::testing::TestParamInfo<ChunkedShape>& row) { return std::string(row.param.name); });

} // namespace
