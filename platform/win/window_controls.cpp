#include "window_controls.h"

#include "text_encoding.h"

#include <commctrl.h>

void CControl::SetText(const std::string& text) const
{
    ::SetWindowTextW(m_window, WideFromUtf8(text).c_str());
}

RECT CControl::Place() const
{
    RECT place = {};
    ::GetWindowRect(m_window, &place);
    ::MapWindowPoints(nullptr, ::GetParent(m_window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void CControl::MoveTo(const RECT& place) const
{
    ::MoveWindow(m_window, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

int CControl::TextWidth(const std::string& text) const
{
    const std::wstring wide = WideFromUtf8(text);
    HDC dc = ::GetDC(m_window);
    if (dc == nullptr) {
        return 0;
    }
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(Send(WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    if (previous != nullptr) {
        ::SelectObject(dc, previous);
    }
    ::ReleaseDC(m_window, dc);
    return size.cx;
}

void CProgressCtrl::SetRange(std::uint16_t top) const
{
    Send(PBM_SETRANGE, 0, MAKELPARAM(0, top));
}

void CProgressCtrl::SetPos(std::uint16_t position) const
{
    Send(PBM_SETPOS, position, 0);
}

void CAnimateCtrl::Open(UINT clipId) const
{
    // wParam 0: the control's own module, which for a dialog control is the DLL. The clip is
    // named by number, so the message's character set does not matter.
    Send(ACM_OPENA, 0, static_cast<LPARAM>(clipId));
}

void CAnimateCtrl::Play(int repeat, std::uint16_t from, std::uint16_t to) const
{
    Send(ACM_PLAY, static_cast<WPARAM>(repeat), MAKELPARAM(from, to));
}

void CAnimateCtrl::Stop() const
{
    Send(ACM_STOP, 0, 0);
}
