// One download for any of the download exports: with the "File Download" dialog, or
// without any window.
#ifndef INSTALLHELPER_DOWNLOAD_CALL_H
#define INSTALLHELPER_DOWNLOAD_CALL_H

#include "transfer_worker.h"

#include <windows.h>

#include <string>

struct DownloadCall {
    std::string url;        // as the request spells it (8-bit; ASCII for the wide calls)
    std::wstring destPath;  // the local file
    bool silent = false;    // no window, no box, no prompt
    TransferOptions transfer; // silence limit, retries, the SHA-256 to check
};

// 0 when the file was downloaded completely, 1 for every other end; outcomeText then says
// why, as the dialog's box did or would have. Throws nothing.
int RunDownloadCall(const DownloadCall& call, std::string& outcomeText);

#endif
