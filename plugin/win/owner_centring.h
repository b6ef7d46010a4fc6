// Centres the dialogs and message boxes that the calling thread opens on their owners while
// a plugin command runs: the download dialog over the installer's window, its boxes over
// the dialog, the "Setup" box over the installer. The system would put them in the middle
// of the screen. The hook is the thread's own and goes with this object, before the command
// returns and NSIS frees the plugin.
#ifndef INSTALLHELPER_OWNER_CENTRING_H
#define INSTALLHELPER_OWNER_CENTRING_H

#include <windows.h>

class COwnerCentring {
public:
    // No owner (a command from .onInit, a silent install): nothing to centre on, no hook.
    explicit COwnerCentring(HWND owner);
    ~COwnerCentring();

    COwnerCentring(const COwnerCentring&) = delete;
    COwnerCentring& operator=(const COwnerCentring&) = delete;

private:
    static LRESULT CALLBACK OnThreadEvent(int code, WPARAM wParam, LPARAM lParam);

    HHOOK m_hook = nullptr;
};

#endif
