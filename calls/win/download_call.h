// One download for any of the download exports and the plugin's command: with the "File
// Download" dialog, or without any window.
#ifndef INSTALLHELPER_DOWNLOAD_CALL_H
#define INSTALLHELPER_DOWNLOAD_CALL_H

#include "download_options.h"
#include "transfer_failure.h"
#include "win_app.h"

#include <windows.h>

#include <string>

struct DownloadCall {
    std::string url;        // as the request spells it (8-bit; ASCII for the wide calls)
    std::wstring destPath;  // the local file
    bool silent = false;    // no window, no box, no prompt, whatever the options say
    HWND owner = nullptr;   // the dialog's owner; none for the exports
    // The plain exports keep every default; the extended calls read theirs from the
    // option words (UTF-8). They go down to the transfer as they are.
    DownloadOptions options;
};

// How the download ended: Completed when the file was downloaded completely; else the
// outcome's text (UTF-8) says why, as the dialog's box did or would have, or which line of
// the translation table stopped the call before it began (Usage). The dialog, its texts and
// its title come from app's module. Throws nothing.
CallOutcome RunDownloadCall(const CWinApp& app, const DownloadCall& call);

#endif
