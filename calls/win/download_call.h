// One download for any of the download exports and the plugin's command: with the "File
// Download" dialog, or without any window.
#ifndef INSTALLHELPER_DOWNLOAD_CALL_H
#define INSTALLHELPER_DOWNLOAD_CALL_H

#include "transfer_worker.h"
#include "win_app.h"

#include <windows.h>

#include <string>

struct DownloadCall {
    std::string url;        // as the request spells it (8-bit; ASCII for the wide calls)
    std::wstring destPath;  // the local file
    bool silent = false;    // no window, no box, no prompt
    HWND owner = nullptr;   // the dialog's owner; none for the exports
    TransferOptions transfer; // silence limit, retries, the SHA-256 to check
    // The author's defaults (the extended calls, the plugin): no vendor's name on the
    // dialog, its boxes or the request (download_words.h).
    bool authorsDefaults = false;
    // The author's words, in UTF-8; empty: the defaults.
    std::wstring textsPath;   // the translation table
    std::string title;        // the captions of the dialog and its boxes
    std::string source;       // what the source line and the percent caption name
    std::string agent;        // the HTTP User-Agent
    bool errorBox = true;     // false: a failure shows no box, only the text
};

// 0 when the file was downloaded completely, 1 for every other end; outcomeText (UTF-8)
// then says why, as the dialog's box did or would have, or which line of the translation table stopped
// the call before it began. The dialog, its texts and its title come from app's module.
// Throws nothing.
int RunDownloadCall(const CWinApp& app, const DownloadCall& call, std::string& outcomeText);

#endif
