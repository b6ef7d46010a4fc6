// The wide twins of the three exports, for Unicode hosts: the same arguments as UTF-16
// strings, cdecl, the same results, lines, dialog, boxes and refusals. Paths go to the
// system's wide calls as given, so any path Windows allows works (text with an unpaired
// surrogate is refused: it is no path a host means); a URL goes out in the ASCII form
// servers expect (international host names converted, the rest percent-encoded as UTF-8).
#include "download_call.h"
#include "install_helper_app.h"
#include "installhelper.h"
#include "text_encoding.h"
#include "unpack_call.h"
#include "wide_url.h"

#include <windows.h>

extern "C" {

int __cdecl GetFileFromURLW(const wchar_t* url, const wchar_t* destPath)
{
    if (url == nullptr || destPath == nullptr) {
        return 1;
    }
    try {
        DownloadCall call;
        // A URL that has no ASCII form is a URL that cannot be split, and a path with an
        // unpaired surrogate names no file: result 1, no dialog, no request.
        if (!WideUrlToAscii(url, call.url) || !IsWellFormedWide(destPath)) {
            return 1;
        }
        call.destPath = destPath;
        return RunDownloadCall(TheInstallHelperApp(), call).ending == Ending::Completed ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// A path with an unpaired surrogate names no file: the call opens nothing, result 0.
int __cdecl UnpackW(const wchar_t* packPath, const wchar_t* destPrefix)
{
    if (packPath == nullptr || destPrefix == nullptr) {
        return 0;
    }
    try {
        UnpackCall call;
        call.packPath = packPath;
        call.firstPrefix = destPrefix;
        call.otherPrefix = call.firstPrefix;
        if (!IsWellFormedWide(call.packPath) || !IsWellFormedWide(call.firstPrefix)) {
            return 0;
        }
        return RunUnpackCall(TheInstallHelperApp(), call).opened ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int __cdecl UnpackMultipathsW(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix)
{
    if (packPath == nullptr || firstPrefix == nullptr || otherPrefix == nullptr) {
        return 0;
    }
    try {
        UnpackCall call;
        call.packPath = packPath;
        call.firstPrefix = firstPrefix;
        call.otherPrefix = otherPrefix;
        call.multipaths = true;
        if (!IsWellFormedWide(call.packPath) || !IsWellFormedWide(call.firstPrefix) ||
            !IsWellFormedWide(call.otherPrefix)) {
            return 0;
        }
        return RunUnpackCall(TheInstallHelperApp(), call).opened ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
