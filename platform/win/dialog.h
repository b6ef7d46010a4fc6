// A modal dialog built on a template of the DLL's own resources. The dialog procedure
// finds the object through DWLP_USER and hands every message to one virtual function,
// HandleMessage: each class's override is its message map, a switch that calls one named
// handler per message and passes the rest on to its base.
#ifndef INSTALLHELPER_DIALOG_H
#define INSTALLHELPER_DIALOG_H

#include "unique_handle_core.h"
#include "win_app.h"
#include "window_controls.h"

#include <windows.h>

#include <string>

class CDialog {
public:
    // controlClasses: the ICC_ flags of the common controls that the template uses; they
    // are registered before the window is created.
    CDialog(const CWinApp& app, UINT templateId, DWORD controlClasses);
    virtual ~CDialog() = default;

    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window from the template in the application's resource module, runs it
    // on the calling thread until an end is requested and destroys it. Answers the end
    // code, or -1 when the window cannot be created. A run that the system ended without
    // an end request (the thread got WM_QUIT, which the system's loop posts again for the
    // thread's own loop) answers IDCANCEL. With an owner the dialog stays in front of it and
    // the owner takes no input while the dialog runs; without one it has no parent window.
    INT_PTR DoModal(HWND owner = nullptr);

    // The dialog window while the modal run has it, else null.
    HWND Window() const { return m_window; }

protected:
    // The message map of this class: WM_INITDIALOG goes to OnDialogStart, the command
    // IDCANCEL to OnCancelRequest. Answers FALSE for a message that the system's own
    // dialog handling is to process.
    virtual INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Attaches the control members to their child windows; called by OnDialogStart.
    virtual void BindControls() {}
    // Start-up once the window and its controls exist: binds the controls. Answers TRUE
    // to let the system set the initial focus.
    virtual BOOL OnDialogStart();
    // The Cancel command (the Cancel button or the Escape key): ends the dialog.
    virtual void OnCancelRequest();
    // A handler of `message` threw (it ran out of memory, say): the dialog procedure has
    // caught it. A dialog that failed to start ends with IDCANCEL; after that the failure
    // is contained and the dialog goes on.
    virtual void OnHandlerFailure(UINT message) noexcept;

    // Makes the modal run end with `code` once the current handler returns.
    void EndDialog(INT_PTR code);
    void BindControl(int id, CControl& control) const;
    void EnableChild(int id, bool enable) const;
    // Shows the window now. The modal run would show it only once its message queue is
    // first empty, which a busy queue can put off until after the dialog has ended.
    void Show() const;
    // The caption, from UTF-8.
    void SetWindowText(const std::string& text) const;
    // The client area's width in pixels; a new one, the frame around it kept. The widest
    // the client area may become so that the window stays within the work area of its
    // monitor.
    int ClientWidth() const;
    void SetClientWidth(int width) const;
    int WidestClientWidth() const;
    // Centres the window on the work area of its monitor (the screen less the task bar).
    void CentreOnWorkArea() const;
    // Makes sure the controls can draw every character of `texts` (UTF-8, the texts they
    // will show run together): when the template's font has no glyph for one (a bitmap font
    // holds one code page only), every control gets the system's dialog font at the same
    // size instead. Answers whether the controls' font changed.
    bool UseFontThatShows(const std::string& texts);
    // Stores a message's result for the system and answers TRUE ("handled"), as a dialog
    // procedure must for messages whose result is not the procedure's return value.
    INT_PTR MessageResult(LRESULT result) const;

    const CWinApp& App() const { return m_app; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const CWinApp& m_app;
    UINT m_templateId;
    DWORD m_controlClasses;
    HWND m_window = nullptr;
    bool m_endRequested = false;
    // The font the controls were given in place of the template's; it outlives the window.
    CFontHandle m_font;
};

#endif
