// The extended download and unpack, behind both front doors: the extended exports and the
// NSIS plugin's commands. Each reads its options, runs the one call, and says how it ended
// and, in words, why it did not succeed. Throws nothing but what a lack of memory throws.
#ifndef INSTALLHELPER_EXTENDED_CALL_H
#define INSTALLHELPER_EXTENDED_CALL_H

#include "call_options.h"
#include "download_options.h"
#include "transfer_failure.h"
#include "unpack_call.h"
#include "win_app.h"

#include <windows.h>

#include <string>
#include <vector>

// The User-Agent of the author's defaults: the project and its version, no vendor's name.
extern const char kAuthorsUserAgent[];

// A call's option words as its front door has them: the extended exports' one text of
// blank-separated words, the plugin's stack words one option each. The words of the text
// come first, then the listed ones.
struct CallOptionWords {
    std::wstring text;
    std::vector<std::wstring> words;
};

struct ExtendedDownload {
    const std::string* url = nullptr; // in the 8-bit form the request carries; null when it has none
    std::wstring destPath;
    CallOptionWords options;          // the download's option words
    bool silent = false;              // silent even without /silent: the host asks for it
    HWND owner = nullptr;             // the dialog's owner
};

struct ExtendedUnpack {
    UnpackCall call;      // paths, form and owner filled in; the options decide the rest
    CallOptionWords options; // the unpack's option words
    bool silent = false;  // silent even without /silent: the host asks for it
};

// How the download ended: Completed when the file was downloaded completely; else the
// outcome's text (UTF-8) says why, and options, arguments or a translation table that stop
// the call before it begins are Usage. Texts come from app's module.
CallOutcome RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request);

// How an extended unpack ended. Strict: complete only when the pack was opened and every
// member was written whole; else the text (UTF-8) says what went wrong. usage: the options,
// a path or the translation table stopped the call before it began.
struct UnpackOutcome {
    bool complete = false;
    bool usage = false;
    std::string text;
};
UnpackOutcome RunExtendedUnpack(const CWinApp& app, ExtendedUnpack request);

// The download's mirrors and its one signature file (UTF-8, as the options were read) as the
// requests carry them, converted as the wide calls' URL is. False, with the error text
// (UTF-8) naming the address, for one that has no such form.
bool ConvertAddresses(const CWinApp& app, DownloadOptions& options, std::string& errorText);

// The error text of options that stop a call (UTF-8).
std::string OptionProblemText(const CWinApp& app, const OptionProblem& problem);

// A string-table text of app's module with its placeholders filled (UTF-8).
std::string ModuleMessageText(const CWinApp& app, UINT id, const std::string& first = std::string(),
                              const std::string& second = std::string());

#endif
