// The one Cancel of a display inside the InstFiles page: the installer's own Cancel button
// (control 2 of the installer's window), which NSIS greys while sections run. For the
// display's life the button is enabled, and its click, the Escape key and the window's
// close (all of which reach the window as WM_COMMAND IDCANCEL or WM_CLOSE) are taken by a
// subclass of the installer's window before NSIS sees them: so the installer's
// .onUserAbort (Modern UI's "Are you sure you want to quit?") is never asked about a
// download. Afterwards the button's state and the window's procedure are put back.
//
// The subclass runs on the installer's window thread; it only sets an event, which the
// display's thread waits on. It finds the event and the procedure it replaced in two
// window properties, so it needs no state of its own, and it takes itself out on that
// thread too. Where it cannot (another procedure was put in front of it meanwhile), it
// stays, passing every message on, and pins the module that holds it.
#ifndef INSTALLHELPER_INSTALLER_CANCEL_H
#define INSTALLHELPER_INSTALLER_CANCEL_H

#include "unique_handle_core.h"

#include <windows.h>

class CInstallerCancel {
public:
    explicit CInstallerCancel(HWND installer);
    ~CInstallerCancel();

    CInstallerCancel(const CInstallerCancel&) = delete;
    CInstallerCancel& operator=(const CInstallerCancel&) = delete;

    // Manual-reset, set once the user has cancelled.
    HANDLE CancelEvent() const { return m_cancel.get(); }

private:
    static LRESULT CALLBACK OnInstallerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // On the window's thread: the subclass out of the chain (1), or left in it, passing
    // every message on, where another procedure has been put in front of it since (0).
    static LRESULT Restore(HWND window, WNDPROC old);

    HWND m_installer;
    HWND m_button = nullptr;
    bool m_buttonWasEnabled = false;
    bool m_subclassed = false;
    CKernelHandle m_cancel;
};

#endif
