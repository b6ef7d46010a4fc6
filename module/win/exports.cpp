// The three functions the installer engine calls, by plain name and with the cdecl
// convention (module/installhelper.def; their prototypes in include/installhelper.h), 8-bit
// strings in the ANSI code page. Nothing is thrown past this file.
#include "download_call.h"
#include "install_helper_app.h"
#include "installhelper.h"
#include "text_encoding.h"
#include "unpack_call.h"

#include <windows.h>

extern "C" {

// 0 when the file was downloaded completely, 1 for every other end.
int __cdecl GetFileFromURL(const char* url, const char* destPath)
{
    if (url == nullptr || destPath == nullptr) {
        return 1;
    }
    try {
        DownloadCall call;
        call.url = url;
        // The path means what it would mean to CreateFileA.
        call.destPath = WideFromText(destPath, FileApiCodePage());
        return RunDownloadCall(TheInstallHelperApp(), call).ending == Ending::Completed ? 0 : 1;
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
        const UnpackCall call = AnsiUnpackCall(packPath, destPrefix, nullptr);
        return RunUnpackCall(TheInstallHelperApp(), call).opened ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int __cdecl UnpackMultipaths(const char* packPath, const char* firstPrefix, const char* otherPrefix)
{
    if (packPath == nullptr || firstPrefix == nullptr || otherPrefix == nullptr) {
        return 0;
    }
    try {
        const UnpackCall call = AnsiUnpackCall(packPath, firstPrefix, otherPrefix);
        return RunUnpackCall(TheInstallHelperApp(), call).opened ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
