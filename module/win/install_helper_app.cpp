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
    int result = ::WSAStartup(kRequestedSocketVersion, &data);
    switch (DecideSocketStartup(result, data.wVersion)) {
    case SocketStartupOutcome::Ready:
        // Sockets stay started until the process ends: there is no WSACleanup at unload.
        return true;
    case SocketStartupOutcome::FailedAfterCleanup:
        ::WSACleanup();
        break;
    case SocketStartupOutcome::Failed:
        break;
    }
    ShowMessageBox(LoadResourceString(ResourceInstance(), IDS_SOCKETS_INIT_FAILED));
    return false;
}
