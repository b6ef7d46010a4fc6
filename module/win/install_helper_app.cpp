// winsock2.h must come before windows.h, which the application header pulls in.
#include <winsock2.h>

#include "install_helper_app.h"
#include "socket_startup.h"
#include "string_ids.h"

namespace {

CInstallHelperApp theApp;

} // namespace

CInstallHelperApp& TheInstallHelperApp()
{
    return theApp;
}

bool CInstallHelperApp::InitInstance()
{
    WSADATA data = {};
    // WSAStartup can succeed and still settle on another version than the one asked for, so the
    // decision takes both its result and data.wVersion.
    int result = ::WSAStartup(kRequestedSocketVersion, &data);
    switch (DecideSocketStartup(result, data.wVersion)) {
    case SocketStartupOutcome::Ready:
        // Sockets stay started until the process ends: there is no WSACleanup at unload.
        return true;
    // Only a WSAStartup that succeeded may be paired with WSACleanup, hence two separate failure
    // cases.
    case SocketStartupOutcome::FailedAfterCleanup:
        ::WSACleanup();
        break;
    case SocketStartupOutcome::Failed:
        break;
    }
    ShowMessageBox(LoadResourceString(ResourceInstance(), IDS_SOCKETS_INIT_FAILED));
    return false;
}

void CInstallHelperApp::SetLastErrorText(const std::string& text)
{
    const DWORD thread = ::GetCurrentThreadId();
    CCriticalSectionLock lock(m_errorTextsLock);
    for (auto& entry : m_errorTexts) {
        if (entry.first == thread) {
            entry.second = text;
            return;
        }
    }
    if (!text.empty()) {
        m_errorTexts.emplace_back(thread, text);
    }
}

std::string CInstallHelperApp::LastErrorText()
{
    const DWORD thread = ::GetCurrentThreadId();
    CCriticalSectionLock lock(m_errorTextsLock);
    for (const auto& entry : m_errorTexts) {
        if (entry.first == thread) {
            return entry.second;
        }
    }
    return std::string();
}

// Windows reuses thread ids, so an entry left behind would hand its text to a later thread.
void CInstallHelperApp::DetachThread()
{
    const DWORD thread = ::GetCurrentThreadId();
    CCriticalSectionLock lock(m_errorTextsLock);
    for (std::size_t i = 0; i < m_errorTexts.size(); ++i) {
        if (m_errorTexts[i].first == thread) {
            m_errorTexts.erase(m_errorTexts.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}
