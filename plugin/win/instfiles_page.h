// The installer's InstFiles page as a command finds it: the installer's window (the parent
// NSIS hands a command) holds the page as a child dialog, and the page's progress bar and
// status text are its controls 1004 and 1006 (NSIS's own dialog resources). Another page
// (a licence, a directory page, a leave function), .onInit or a silent install has none.
#ifndef INSTALLHELPER_INSTFILES_PAGE_H
#define INSTALLHELPER_INSTFILES_PAGE_H

#include <windows.h>

struct InstFilesPage {
    HWND installer = nullptr;
    HWND page = nullptr;
    HWND bar = nullptr;    // control 1004, a "msctls_progress32"
    HWND status = nullptr; // control 1006
};

// False when the parent is no window, or its inner dialog is not showing or is no
// InstFiles page.
bool FindInstFilesPage(HWND parent, InstFilesPage& found);

#endif
