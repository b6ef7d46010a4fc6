#include "download_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Wine's credentials dialog: user name and password edits 1027 and 1028.
const int kUserNameEdit = 1027;
const int kPasswordEdit = 1028;

} // namespace

CDownloadRun::CDownloadRun(const std::string& url, const std::string& destPath, DialogMessageSpy spy)
    : CDownloadRun(
          [url, destPath](const CLoadedDll& dll) { return dll.GetFileFromURL()(url.c_str(), destPath.c_str()); },
          std::move(spy))
{
}

CDownloadRun::CDownloadRun(DownloadCallOn call, DialogMessageSpy spy) : m_recorder(std::move(spy))
{
    if (!m_dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded: error " << ::GetLastError();
        m_finished = true;
        return;
    }
    m_host = std::thread([this, call = std::move(call)] { RunHostThread(call); });
}

CDownloadRun::~CDownloadRun()
{
    if (m_host.joinable()) {
        m_host.join();
    }
}

void CDownloadRun::RunHostThread(const DownloadCallOn& call)
{
    int result = -1;
    m_recorder.RecordDuring([&] { result = call(m_dll); });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = result;
    m_finished = true;
}

int CDownloadRun::Result()
{
    if (m_host.joinable()) {
        m_host.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

bool CDownloadRun::Finished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

std::vector<std::string> CDownloadRun::TextsOf(int control) const
{
    std::vector<std::string> texts;
    for (const DisplayEvent& event : Events()) {
        if (event.kind == DisplayEvent::Text && event.control == control) {
            texts.push_back(event.text);
        }
    }
    return texts;
}

bool CDownloadRun::Saw(int control, const std::string& text) const
{
    std::vector<std::string> texts = TextsOf(control);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool CDownloadRun::DialogShown() const
{
    std::vector<DisplayEvent> events = Events();
    return std::any_of(events.begin(), events.end(),
                       [](const DisplayEvent& event) { return event.kind == DisplayEvent::Shown; });
}

bool CDownloadRun::WaitUntil(const std::function<bool()>& condition, const std::string& what)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still waiting for " << what;
            return false;
        }
        ::Sleep(5);
    }
    return true;
}

bool CDownloadRun::WaitForText(int control, const std::string& text)
{
    return WaitUntil([&] { return Saw(control, text); }, "\"" + text + "\" in control " + std::to_string(control));
}

HWND CDownloadRun::Dialog() const
{
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        if (IsDownloadDialog(window)) {
            return window;
        }
    }
    return nullptr;
}

std::string CDownloadRun::ControlText(int control) const
{
    HWND dialog = Dialog();
    if (dialog == nullptr) {
        return std::string();
    }
    return control == kDialogCaption ? WindowText(dialog) : DialogItemText(dialog, control);
}

bool CDownloadRun::CancelEnabled() const
{
    HWND dialog = Dialog();
    return dialog != nullptr && ::IsWindowEnabled(::GetDlgItem(dialog, IDCANCEL));
}

void CDownloadRun::ClickCancel()
{
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no download dialog to cancel";
    ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

void CDownloadRun::DismissWindowsUntilFinished()
{
    while (!Finished()) {
        for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
            if (WindowClassName(window) == "#32770") {
                ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            }
        }
        ::Sleep(50);
    }
}

void CDownloadRun::ClickCloseBox()
{
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no download dialog to close";
    ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

HWND CDownloadRun::CredentialsDialog() const
{
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        HWND edit = ::GetDlgItem(window, kUserNameEdit);
        if (WindowClassName(window) == "#32770" && edit != nullptr && WindowClassName(edit) == "Edit") {
            return window;
        }
    }
    return nullptr;
}

bool CDownloadRun::AnswerCredentials(const std::string& user, const std::string& password)
{
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = CredentialsDialog()) != nullptr; }, "the credentials dialog")) {
        return false;
    }
    ::SetDlgItemTextA(dialog, kUserNameEdit, user.c_str());
    ::SetDlgItemTextA(dialog, kPasswordEdit, password.c_str());
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitUntil([&] { return !::IsWindow(dialog); }, "the credentials dialog to close");
}

bool CDownloadRun::DeclineCredentials()
{
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = CredentialsDialog()) != nullptr; }, "the credentials dialog")) {
        return false;
    }
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return WaitUntil([&] { return !::IsWindow(dialog); }, "the credentials dialog to close");
}
