#include "details_list.h"

#include "text_encoding.h"

#include <commctrl.h>

namespace {

// The instfiles page's controls: NSIS's page is a dialog (class "#32770") inside the
// installer's window, with the status line and the details list under these ids.
const int kStatusLineId = 1006;
const int kDetailsListId = 1016;
// SetDetailsPrint as exec_flags->status_update holds it: "textonly" sets the first bit,
// "listonly" the second, "none" both, "both" neither.
const int kNotInList = 2;
const int kNotInStatusLine = 4;

bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, sizeof className / sizeof className[0]);
    return lstrcmpiW(className, name) == 0;
}

} // namespace

CDetailsListSink::CDetailsListSink(HWND installer, int detailsPrint)
{
    const HWND page = installer != nullptr ? ::FindWindowExW(installer, nullptr, L"#32770", nullptr) : nullptr;
    const HWND list = page != nullptr ? ::GetDlgItem(page, kDetailsListId) : nullptr;
    // Another page (a command from a page's callback) has no details list; its control
    // 1006 is some other text and stays as it is.
    if (list == nullptr || !IsClass(list, WC_LISTVIEWW)) {
        return;
    }
    m_list = (detailsPrint & kNotInList) == 0 ? list : nullptr;
    m_status = (detailsPrint & kNotInStatusLine) == 0 ? ::GetDlgItem(page, kStatusLineId) : nullptr;
}

void CDetailsListSink::BeginLine(const std::string& text)
{
    m_line += text;
}

void CDetailsListSink::EndLine(const std::string& text)
{
    m_line += text;
    while (!m_line.empty() && (m_line.back() == '\n' || m_line.back() == '\r')) {
        m_line.pop_back();
    }
    std::wstring shown = WideFromUtf8(m_line);
    m_line.clear();
    // The wide messages in both builds: the list and the status line hold any character,
    // whatever the installer's character set.
    if (m_list != nullptr) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = &shown[0];
        const LRESULT index = ::SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (index >= 0) {
            ::SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
        }
    }
    if (m_status != nullptr) {
        ::SetWindowTextW(m_status, shown.c_str());
    }
}
