// The three functions the installer engine calls, by plain name and with the cdecl
// convention (module/installhelper.def). Nothing is thrown past this file.
#include "http_download_dlg.h"
#include "install_helper_app.h"
#include "unpack_operations.h"
#include "win_unpack_files.h"

#include <windows.h>

#include <cstdio>
#include <exception>

namespace {

// The box of UnpackMultipaths: caption "Setup", one OK button, no icon, no owner. The
// answer does not matter; the call goes on with the next member once it is closed.
class CSetupBoxNotifier : public CCannotWriteNotifier {
public:
    void NotifyCannotWrite(const std::string& text) override
    {
        ::MessageBoxA(nullptr, text.c_str(), "Setup", MB_OK);
    }
};

} // namespace

extern "C" {

// 0 when the file was downloaded completely, 1 for every other end.
int __cdecl GetFileFromURL(const char* url, const char* destPath)
{
    if (url == nullptr || destPath == nullptr) {
        return 1;
    }
    try {
        CHttpDownloadDlg dialog(TheInstallHelperApp());
        dialog.m_url = url;
        dialog.m_destPath = destPath;
        // -1 (no dialog) and IDCANCEL alike give 1.
        return dialog.DoModal() == IDOK ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// 1 when the pack was opened and every slot visited, 0 when it cannot be opened. The
// result is a full 32-bit 0 or 1, so hosts that read 16 or 32 bits see the same.
int __cdecl Unpack(const char* packPath, const char* destPrefix)
{
    if (packPath == nullptr || destPrefix == nullptr) {
        return 0;
    }
    try {
        CWinUnpackFiles files;
        return UnpackToPrefix(packPath, destPrefix, files, stdout) != 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int __cdecl UnpackMultipaths(const char* packPath, const char* firstPrefix,
                           const char* otherPrefix)
{
    if (packPath == nullptr || firstPrefix == nullptr || otherPrefix == nullptr) {
        return 0;
    }
    try {
        CWinUnpackFiles files;
        CSetupBoxNotifier notifier;
        return UnpackToTwoPrefixes(packPath, firstPrefix, otherPrefix, files, stdout, notifier) != 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
