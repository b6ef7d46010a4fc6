#include "instfiles_page.h"

namespace {

const int kProgressBarId = 1004;
const int kStatusTextId = 1006;

} // namespace

bool FindInstFilesPage(HWND parent, InstFilesPage& found)
{
    if (parent == nullptr || !::IsWindow(parent)) {
        return false;
    }
    InstFilesPage page;
    page.installer = parent;
    page.page = ::FindWindowExW(parent, nullptr, L"#32770", nullptr);
    if (page.page == nullptr || !::IsWindowVisible(page.page)) {
        return false;
    }
    page.bar = ::GetDlgItem(page.page, kProgressBarId);
    page.status = ::GetDlgItem(page.page, kStatusTextId);
    if (page.bar == nullptr || page.status == nullptr) {
        return false;
    }
    found = page;
    return true;
}
