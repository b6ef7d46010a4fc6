// The one application object of installhelper.dll.
#ifndef INSTALLHELPER_INSTALL_HELPER_APP_H
#define INSTALLHELPER_INSTALL_HELPER_APP_H

#include "string_ids.h"
#include "win_app.h"

class CInstallHelperApp : public CWinApp {
public:
    // The title is the string table's "Dunmeric ": message-box caption and agent name.
    CInstallHelperApp() : CWinApp(IDS_APP_TITLE) {}
    ~CInstallHelperApp() override = default;

protected:
    // Starts Windows Sockets 1.1; tells the user and refuses the load when it cannot.
    bool InitInstance() override;
};

// The application object, constructed by the run-time start-up before DllMain runs.
CInstallHelperApp& TheInstallHelperApp();

#endif
