// The extended download calls as the tests make them: on the test's own thread with the
// error text read right after, or as the call of a CDownloadRun that reads it on the host
// thread; and the SHA-256 that a /sha256 option names.
#ifndef INSTALLHELPER_TESTS_EXTENDED_CALL_H
#define INSTALLHELPER_TESTS_EXTENDED_CALL_H

#include "download_run.h"

#include <string>

// A folder name beyond the ANSI code page.
inline constexpr wchar_t kNonAnsiFolder[] = L"Instal\u0142 \u03A9";

// One extended download on this thread (no dialog when the options say /silent): its
// result, error text and duration.
struct ExCall {
    int result = -1;
    std::string errorText;
    double seconds = 0;
};

ExCall DownloadEx(const std::string& url, const std::string& dest, const std::string& options);

// The lower-case hex SHA-256 of the bytes.
std::string Sha256Of(const std::string& bytes);

// The call, with the host thread's error text read right after it.
DownloadCallOn ReadingErrorText(DownloadCallOn call, std::wstring& errorText);

// One extended download on the host thread, its error text read there right after.
struct ExtendedDownload {
    bool wide;
    std::string url;       // ASCII
    std::wstring destPath; // 8-bit calls get it in the ANSI code page
    std::wstring options;
};

DownloadCallOn CallOf(const ExtendedDownload& call, std::wstring& errorText);

#endif
