// The one application object of installhelper.dll.
#ifndef INSTALLHELPER_INSTALL_HELPER_APP_H
#define INSTALLHELPER_INSTALL_HELPER_APP_H

#include "critical_section.h"
#include "string_ids.h"
#include "win_app.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class CInstallHelperApp : public CWinApp {
public:
    // The title is the string table's "Dunmeric ": message-box caption and agent name.
    CInstallHelperApp() : CWinApp(IDS_APP_TITLE) {}
    ~CInstallHelperApp() override = default;

    // The error text of the calling thread's last extended call: replaced by each of them,
    // empty after a success; UTF-8, as every text inside. Kept per thread, and dropped when
    // the thread ends.
    void SetLastErrorText(const std::string& text);
    std::string LastErrorText();
    void DetachThread();

protected:
    // Starts Windows Sockets 1.1; tells the user and refuses the load when it cannot.
    bool InitInstance() override;

private:
    CCriticalSection m_errorTextsLock;
    std::vector<std::pair<DWORD, std::string>> m_errorTexts;
};

// The application object, constructed by the run-time start-up before DllMain runs.
CInstallHelperApp& TheInstallHelperApp();

#endif
