#include "window_controls.h"

#include <commctrl.h>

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
    // wParam 0: the control's own module, which for a dialog control is the DLL.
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
