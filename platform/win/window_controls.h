// Thin wrappers around child controls of a dialog. They borrow the window: the dialog
// owns its controls and destroys them with itself, so a wrapper never destroys anything.
// Every operation is one message sent to the control, for the dialog's own thread: a
// thread that must not wait for the dialog queues its changes for that thread instead.
// Texts are UTF-8 and reach the control through the wide calls, so nothing of them is lost
// to a code page.
#ifndef INSTALLHELPER_WINDOW_CONTROLS_H
#define INSTALLHELPER_WINDOW_CONTROLS_H

#include <windows.h>

#include <cstdint>
#include <string>

class CControl {
public:
    void Attach(HWND window) { m_window = window; }
    void SetText(const std::string& text) const;
    HWND Window() const { return m_window; }

    // Where the control stands in its parent's client area, in pixels; and a new place.
    RECT Place() const;
    void MoveTo(const RECT& place) const;
    // How wide `text` is on one line in the control's font, in pixels.
    int TextWidth(const std::string& text) const;

protected:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::SendMessageW(m_window, message, wParam, lParam);
    }

private:
    HWND m_window = nullptr;
};

// A static text control.
class CStatic : public CControl {
};

// A progress bar ("msctls_progress32").
class CProgressCtrl : public CControl {
public:
    // Range 0 .. top.
    void SetRange(std::uint16_t top) const;
    void SetPos(std::uint16_t position) const;
};

// An animation control ("SysAnimate32").
class CAnimateCtrl : public CControl {
public:
    // Opens the AVI resource `clipId` of the module that created the control and shows its
    // first frame.
    void Open(UINT clipId) const;
    // Plays frames `from` to `to` (0xFFFF: the last one), `repeat` times (-1: for ever).
    void Play(int repeat, std::uint16_t from, std::uint16_t to) const;
    void Stop() const;
};

#endif
