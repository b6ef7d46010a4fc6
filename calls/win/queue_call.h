// The download queue behind the export GetFilesFromURLsExW: many files, one display (the
// queue's pop-up, owned by nobody and centred on the work area) or none (/silent), one
// result. Throws nothing but what a lack of memory throws.
#ifndef INSTALLHELPER_QUEUE_CALL_H
#define INSTALLHELPER_QUEUE_CALL_H

#include "win_app.h"

#include <string>

// list: one "URL<TAB>FILE" line per file (LF or CR LF between; empty lines skipped); a line
// that is not that, or a URL with no form a request can carry, stops the call before any
// request. options: Start's options in one text (SplitOptionText), /page and /background
// not among them. 0 when every file is done; 1 for every other end, and errorText then says
// why (UTF-8): the option or line that stopped the call, or the queue's result (docs/queue.md).
int RunQueueCall(const CWinApp& app, const std::wstring& list, const std::wstring& options, std::string& errorText);

#endif
