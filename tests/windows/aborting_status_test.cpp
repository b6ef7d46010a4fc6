// The download dialog's Aborting state: from a Cancel or a close request during the body
// until the worker's end report, the status line says "Aborting transfer", and nothing the
// worker queued replaces it. Read right after the request has been handled and again as
// the dialog window goes.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

namespace {

const char kAborting[] = "Aborting transfer";

enum class StopBy { CancelButton, CloseBox };

// Reads the status line twice on the dialog's behalf. When the dialog is about to handle the
// stop request (its WM_COMMAND for Cancel, its WM_CLOSE), a reader thread sends it a
// WM_GETTEXT, and the dialog's thread goes on only once that message is waiting: it is then
// served as soon as the handler has returned, before any posted message (a display update,
// the end report) can be. And as the dialog window goes, before it handles WM_DESTROY.
class CStatusReads {
public:
    ~CStatusReads()
    {
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }

    DialogMessageSpy Spy()
    {
        return [this](HWND window, UINT message, WPARAM wParam) {
            if (!IsDownloadDialog(window)) {
                return;
            }
            const bool stop = message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL);
            if (stop && !m_reader.joinable()) {
                ReadAfterHandler(window);
            }
            if (message == WM_DESTROY) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_atEnd = DialogItemText(window, kStatusLine);
                m_endSeen = true;
            }
        };
    }

    bool AfterRequestRead() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_afterRequestRead;
    }
    std::string AfterRequest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_afterRequest;
    }
    bool EndSeen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_endSeen;
    }
    std::string AtEnd() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_atEnd;
    }

private:
    // On the dialog's thread, before the handler runs.
    void ReadAfterHandler(HWND dialog)
    {
        HWND status = ::GetDlgItem(dialog, kStatusLine);
        m_reader = std::thread([this, status] {
            char text[256] = {};
            ::SendMessageA(status, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
            std::lock_guard<std::mutex> lock(m_mutex);
            m_afterRequest = text;
            m_afterRequestRead = true;
        });
        // Bounded: a reader that never gets its message in shows as a missing read.
        for (int i = 0; i < 2000 && (::GetQueueStatus(QS_SENDMESSAGE) & (QS_SENDMESSAGE << 16)) == 0; ++i) {
            ::Sleep(1);
        }
    }

    mutable std::mutex m_mutex;
    std::thread m_reader;
    bool m_afterRequestRead = false;
    std::string m_afterRequest;
    bool m_endSeen = false;
    std::string m_atEnd;
};

class AbortingStatus : public ::testing::TestWithParam<StopBy> {};

TEST_P(AbortingStatus, StaysFromTheRequestUntilTheEndReport)
{
    CGate gate;
    CHttpTestServer server;
    const std::string body = PatternBody(400000);
    server.On("/file", ServeInTwoParts(body, 100000, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CStatusReads reads;
    CDownloadRun run(server.Url("/file"), dest, reads.Spy());
    // Every whole block of the first part is on disk, and the display updates of those
    // blocks are queued or applied: the worker waits for bytes that the gate holds back.
    const unsigned long long wholeBlocks = 100000 / 1024 * 1024;
    ASSERT_TRUE(run.WaitUntil([&] { return FileSizeOf(dest) >= wholeBlocks; }, "the first part on disk"));
    ASSERT_TRUE(run.CancelEnabled());
    if (GetParam() == StopBy::CancelButton) {
        run.ClickCancel();
    } else {
        run.ClickCloseBox();
    }
    EXPECT_EQ(run.Result(), 1);
    gate.Open();

    ASSERT_TRUE(reads.AfterRequestRead());
    EXPECT_EQ(reads.AfterRequest(), kAborting) << "right after the request";
    ASSERT_TRUE(reads.EndSeen());
    EXPECT_EQ(reads.AtEnd(), kAborting) << "as the dialog ends";
    // Nothing went into the status line after "Aborting transfer".
    const std::vector<std::string> texts = run.TextsOf(kStatusLine);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kAborting);
    EXPECT_FALSE(FileExists(dest));
}

INSTANTIATE_TEST_SUITE_P(Ways, AbortingStatus, ::testing::Values(StopBy::CancelButton, StopBy::CloseBox),
                         [](const ::testing::TestParamInfo<StopBy>& param) {
                             return param.param == StopBy::CancelButton ? std::string("Cancel") : "CloseBox";
                         });

} // namespace
