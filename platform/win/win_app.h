// The application object of a DLL: what the module does at load and unload, its
// resource module, its title and its message-box routine. A DLL derives one class
// from it, creates exactly one static instance and forwards DllMain to it.
#ifndef INSTALLHELPER_WIN_APP_H
#define INSTALLHELPER_WIN_APP_H

#include <windows.h>

#include <string>

class CWinApp {
public:
    // titleId: the string resource of the module that holds the application's title.
    explicit CWinApp(UINT titleId) : m_titleId(titleId) {}
    virtual ~CWinApp() = default;

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Process attach: module initialisation, then the start-up routine. Answers false
    // when the start-up routine refused, after the exit routine has run.
    bool AttachProcess(HINSTANCE instance);
    // Process detach: the exit routine.
    void DetachProcess();

    // The module that holds the dialogs, strings and clips: this DLL, never the host.
    HINSTANCE ResourceInstance() const { return m_instance; }
    // In UTF-8, as every text the module shows.
    const std::string& Title() const { return m_title; }

    // A modal box captioned with the title, `text` in UTF-8. The exclamation icon is added
    // when the type asks for no icon; with no owner the box has no parent window.
    int ShowMessageBox(const std::string& text, UINT type = MB_OK, HWND owner = nullptr) const;

protected:
    // Per-instance start-up; answering false makes the load fail.
    virtual bool InitInstance() { return true; }
    // Per-instance clean-up, run at unload and after a refused start-up.
    virtual void ExitInstance() {}

private:
    void InitializeModule(HINSTANCE instance);

    UINT m_titleId;
    HINSTANCE m_instance = nullptr;
    std::string m_title;
};

// The text of a string resource of `instance` in UTF-8, or an empty text when it has none.
std::string LoadResourceString(HINSTANCE instance, UINT id);

#endif
