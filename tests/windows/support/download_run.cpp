/*
 * Runs one DLL call on a host thread of its own, so that the test thread can watch and work the
 * windows the call opens. The constructors lead to one that loads the DLL and starts the thread;
 * RunHostThread makes the call under the recorder and then publishes result, error text and
 * leftover quit message together under the mutex. Progress is read from the recorder's events,
 * while the dialogs are looked up among the process's windows and driven by messages.
 */
#include "download_run.h"

#include "stuck_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// Wine's credentials dialog: user name and password edits 1027 and 1028.
const int kUserNameEdit = 1027;
const int kPasswordEdit = 1028;

} // namespace

CDownloadRun::CDownloadRun(const std::string& url, const std::string& destPath, DialogMessageSpy spy)
    : CDownloadRun(url, destPath, HostCall(), std::move(spy))
{
}

namespace {

// The strings are captured by value because the call runs later on the host thread, when the
// caller's arguments may be gone. A missing extended entry point fails the test and gives -1.
DownloadCallOn CallFor(const std::string& url, const std::string& destPath, const HostCall& call)
{
    if (!call.extended) {
        return [url, destPath](const CLoadedDll& dll) { return dll.GetFileFromURL()(url.c_str(), destPath.c_str()); };
    }
    return [url, destPath, options = call.options](const CLoadedDll& dll) {
        if (dll.GetFileFromURLExA() == nullptr) {
            ADD_FAILURE() << "installhelper.dll has no GetFileFromURLExA";
            return -1;
        }
        return dll.GetFileFromURLExA()(url.c_str(), destPath.c_str(), options.c_str());
    };
}

} // namespace

CDownloadRun::CDownloadRun(const std::string& url, const std::string& destPath, const HostCall& call,
                           DialogMessageSpy spy)
    : CDownloadRun(CallFor(url, destPath, call), std::move(spy), call.quitTimer)
{
}

CDownloadRun::CDownloadRun(DownloadCallOn call, DialogMessageSpy spy, bool quitTimer) : m_recorder(std::move(spy))
{
    if (!m_dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded: error " << ::GetLastError();
        // No thread is started here, so marking the run finished is what lets waits end at once
        // and Result return without a join.
        m_finished = true;
        return;
    }
    m_host = std::thread([this, call = std::move(call), quitTimer] { RunHostThread(call, quitTimer); });
}

// Blocks until the call has returned: the host thread uses this object, and destroying a joinable
// std::thread would end the process.
CDownloadRun::~CDownloadRun()
{
    if (m_host.joinable()) {
        m_host.join();
    }
}

namespace {

// The run whose host thread this is: the timer procedure has no parameter of its own.
thread_local CDownloadRun* t_run = nullptr;

const UINT kHostTimerMs = 20;

} // namespace

void CDownloadRun::RunHostThread(const DownloadCallOn& call, bool quitTimer)
{
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, before anyone posts to it
    t_run = this;
    // With no window given, WM_TIMER goes to this thread's queue, so the procedure runs only while
    // the call dispatches messages.
    const UINT_PTR timer = quitTimer ? ::SetTimer(nullptr, 0, kHostTimerMs, OnHostTimer) : 0;
    // Published after the queue exists, so a quit posted to this id has a queue to land in.
    m_hostThreadId.store(::GetCurrentThreadId());

    int result = -1;
    std::wstring errorText;
    // The hook covers only the thread that sets it, so the recording has to start here and not on
    // the test's thread.
    m_recorder.RecordDuring([&] {
        result = call(m_dll);
        // Read on this thread, as a host that logs it would: the text is kept per thread.
        errorText = m_dll.LastErrorText();
    });

    if (timer != 0) {
        ::KillTimer(nullptr, timer);
    }
    t_run = nullptr;
    // Takes out a WM_QUIT that the call left in the queue or posted again for its host; its wParam
    // is the exit code.
    const bool quit = ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    // All results are set under one lock, so whoever sees m_finished also sees the rest complete.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = result;
    m_errorText = errorText;
    m_quitAfterReturn = quit;
    m_quitCodeAfterReturn = quit ? message.wParam : 0;
    m_finished = true;
}

void CALLBACK CDownloadRun::OnHostTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The exchange clears the request as it reads it, so one request posts one quit even though
    // the timer keeps firing.
    if (t_run != nullptr && t_run->m_quitRequested.exchange(false)) {
        ::PostQuitMessage(static_cast<int>(t_run->m_quitCode.load()));
    }
}

bool CDownloadRun::PostQuitFromOtherThread(WPARAM exitCode)
{
    // The id is 0 until the host thread has its queue. Finished ends the wait for a run whose DLL
    // did not load, where the id stays 0.
    while (m_hostThreadId.load() == 0 && !Finished()) {
        ::Sleep(1);
    }
    return ::PostThreadMessageA(m_hostThreadId.load(), WM_QUIT, exitCode, 0) != FALSE;
}

void CDownloadRun::PostQuitFromHostThread(WPARAM exitCode)
{
    // The code is stored before the flag, so the timer never pairs a new request with an old code.
    // Nothing acts on the request unless the run was made with quitTimer.
    m_quitCode.store(exitCode);
    m_quitRequested.store(true);
}

bool CDownloadRun::QuitAfterReturn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quitAfterReturn;
}

WPARAM CDownloadRun::QuitCodeAfterReturn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quitCodeAfterReturn;
}

std::wstring CDownloadRun::ErrorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errorText;
}

// Waits for the call to return, unlike ErrorText and the quit getters, which give what is stored
// at that moment. A repeated call skips the join.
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

// Matches the whole text, and also finds one that has since been replaced.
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

// A timeout after one minute marks the test as failed but does not stop it, so callers must check
// the result.
bool CDownloadRun::WaitUntil(const std::function<bool()>& condition, const std::string& what)
{
    if (!WaitFor(condition, std::chrono::minutes(1))) {
        ADD_FAILURE() << "still waiting for " << what;
        return false;
    }
    return true;
}

bool CDownloadRun::WaitForText(int control, const std::string& text)
{
    return WaitUntil([&] { return Saw(control, text); }, "\"" + text + "\" in control " + std::to_string(control));
}

// Looked up afresh each time, because the window comes and goes while the call runs.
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
    // An empty result can therefore mean no dialog as well as an empty control.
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

// The click is posted, not sent, so the test thread does not wait while the dialog handles it.
void CDownloadRun::ClickCancel()
{
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no download dialog to cancel";
    ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

// Cancels dialogs of any kind in the process, message boxes included, and looks again every 50 ms
// because closing one may bring up the next. It ends only when the call returns.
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
        // The class of the edit is checked as well, so a dialog that uses the same id for another
        // kind of control is not taken.
        if (WindowClassName(window) == "#32770" && edit != nullptr && WindowClassName(edit) == "Edit") {
            return window;
        }
    }
    return nullptr;
}

bool CDownloadRun::AnswerCredentials(const std::string& user, const std::string& password)
{
    HWND dialog = nullptr;
    // The condition stores the handle it finds, so the steps below work on that very window.
    if (!WaitUntil([&] { return (dialog = CredentialsDialog()) != nullptr; }, "the credentials dialog")) {
        return false;
    }
    ::SetDlgItemTextA(dialog, kUserNameEdit, user.c_str());
    ::SetDlgItemTextA(dialog, kPasswordEdit, password.c_str());
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // The texts above are sent and thus in place before the posted OK is handled. Waiting for the
    // window to go keeps a later lookup from finding this dialog again.
    return WaitUntil([&] { return !::IsWindow(dialog); }, "the credentials dialog to close");
}

bool CDownloadRun::DeclineCredentials()
{
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = CredentialsDialog()) != nullptr; }, "the credentials dialog")) {
        return false;
    }
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // As after an answer, the prompt must be gone before the test goes on; here the edits are left
    // as they were.
    return WaitUntil([&] { return !::IsWindow(dialog); }, "the credentials dialog to close");
}
