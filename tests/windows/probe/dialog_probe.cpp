// dialog_probe: prints what the "File Download" dialog of installhelper.dll shows right now,
// for scripts/screenshot, which runs it beside a host that is downloading. It finds the
// dialog by its progress bar (IDC_PROGRESS), in any process, on the given desktop (a Wine
// virtual desktop, for instance) or else on its own.
//
//   dialog_probe [DESKTOP]
//                     prints, one per line:
//                       rect LEFT TOP RIGHT BOTTOM   the dialog's frame, desktop pixels
//                       caption TEXT
//                       NAME TEXT                    for each label, by the names below
//                     exit code 0; 1 when no such dialog is shown.
//                     Texts are printed in UTF-8, as the dialog holds them in UTF-16.
//   dialog_probe --page [DESKTOP]
//                     the same of an NSIS installer's InstFiles page (a child dialog of the
//                     installer's window with its bar 1004 and status text 1006):
//                       rect ...                     the installer's window
//                       status TEXT
//                       bar POSITION TOP
#include "resource_ids.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>

namespace {

// The controls whose texts are printed, under the names scripts/screenshot reads.
struct NamedControl {
    int id;
    const char* name;
};
const NamedControl kControls[] = {
    {IDC_STATUS, "status"},
    {IDC_BANNER, "source"},
    {IDC_PROGRESS, "progress"},
    {IDC_TIME_LEFT, "time_left"},
    {IDC_RATE, "rate"},
};

// A window's text in UTF-8 on standard output, after `name` and a blank.
void PrintText(const char* name, HWND window)
{
    wchar_t wide[1024] = {};
    ::GetWindowTextW(window, wide, 1024);
    char text[4096] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    std::printf("%s %s\n", name, text);
}

// The InstFiles page's controls: NSIS's own dialog resources.
const int kPageBar = 1004;
const int kPageStatus = 1006;

bool IsShown(HWND window)
{
    // IsWindowVisible answers false for every window of another desktop: read the bit.
    return (::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

BOOL CALLBACK FindInstFilesPage(HWND window, LPARAM found)
{
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    const HWND page = ::FindWindowExA(window, nullptr, "#32770", nullptr);
    if (IsShown(window) && lstrcmpA(className, "#32770") == 0 && page != nullptr &&
        ::GetDlgItem(page, kPageBar) != nullptr && ::GetDlgItem(page, kPageStatus) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindDownloadDialog(HWND window, LPARAM found)
{
    char className[32] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (IsShown(window) && lstrcmpA(className, "#32770") == 0 &&
        ::GetDlgItem(window, IDC_PROGRESS) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    const bool page = argc > 1 && lstrcmpA(argv[1], "--page") == 0;
    const WNDENUMPROC find = page ? FindInstFilesPage : FindDownloadDialog;
    const char* desktopName = argc > (page ? 2 : 1) ? argv[page ? 2 : 1] : nullptr;
    HWND dialog = nullptr;
    if (desktopName != nullptr) {
        HDESK desktop = ::OpenDesktopA(desktopName, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
        if (desktop == nullptr) {
            return 1;
        }
        ::EnumDesktopWindows(desktop, find, reinterpret_cast<LPARAM>(&dialog));
        ::CloseDesktop(desktop);
    } else {
        ::EnumWindows(find, reinterpret_cast<LPARAM>(&dialog));
    }
    if (dialog == nullptr) {
        return 1;
    }
    RECT frame = {};
    ::GetWindowRect(dialog, &frame);
    std::printf("rect %ld %ld %ld %ld\n", frame.left, frame.top, frame.right, frame.bottom);
    if (page) {
        const HWND inner = ::FindWindowExA(dialog, nullptr, "#32770", nullptr);
        const HWND bar = ::GetDlgItem(inner, kPageBar);
        PrintText("status", ::GetDlgItem(inner, kPageStatus));
        std::printf("bar %ld %ld\n", static_cast<long>(::SendMessageW(bar, PBM_GETPOS, 0, 0)),
                    static_cast<long>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0)));
        return 0;
    }
    PrintText("caption", dialog);
    for (const NamedControl& control : kControls) {
        PrintText(control.name, ::GetDlgItem(dialog, control.id));
    }
    return 0;
}
