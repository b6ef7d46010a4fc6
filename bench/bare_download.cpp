/*
 * Fetches one URL into a file over WinINet, synchronously on the calling thread. DownloadBare
 * opens a session, has OpenAnswered connect, send the request and check the status, and then
 * creates the file and copies block after block until a read brings nothing. A failure ends the
 * download with a line on stderr, and the handle owners close whatever was open.
 */
#include "bare_download.h"

#include <wininet.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Reload and no cache write make each run fetch from the server, so a repeated round is not timed
// against the local cache.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;

struct InternetHandleCloser {
    void operator()(HINTERNET handle) const { ::InternetCloseHandle(handle); }
};
struct FileHandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using CInternetHandle = std::unique_ptr<void, InternetHandleCloser>;
using CFileHandle = std::unique_ptr<void, FileHandleCloser>;

// Returns false so that a caller can report and return in one statement. Call it right after the
// failing call, before another one replaces the last error.
bool Fail(const char* who, const char* what)
{
    std::fprintf(stderr, "%s: loop: %s failed, error %lu\n", who, what, static_cast<unsigned long>(::GetLastError()));
    return false;
}

// The request for url on a connection of its own, sent and answered with 200; null after a
// failure said on stderr.
CInternetHandle OpenAnswered(const char* who, HINTERNET session, const std::string& url, CInternetHandle& connection)
{
    char host[256] = {};
    char path[2048] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!::InternetCrackUrlA(url.c_str(), 0, 0, &parts)) {
        Fail(who, "InternetCrackUrlA");
        return nullptr;
    }
    connection.reset(
        ::InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    const char* acceptTypes[] = {"*/*", nullptr};
    CInternetHandle request(connection ? ::HttpOpenRequestA(connection.get(), nullptr, path, nullptr, nullptr,
                                                            acceptTypes, kRequestFlags, 0)
                                       : nullptr);
    if (!request || !::HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) {
        Fail(who, "the request");
        return nullptr;
    }
    DWORD status = 0;
    DWORD statusSize = sizeof status;
    // An error page such as a 404 still counts as a successful send, so the status needs its own
    // check.
    if (!::HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize,
                          nullptr) ||
        status != HTTP_STATUS_OK) {
        std::fprintf(stderr, "%s: loop: status %lu\n", who, static_cast<unsigned long>(status));
        return nullptr;
    }
    return request;
}

} // namespace

bool DownloadBare(const char* who, const std::string& url, const std::string& dest, DWORD blockSize, bool flush,
                  unsigned long long& bytes)
{
    bytes = 0;
    CInternetHandle session(::InternetOpenA(who, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) {
        return Fail(who, "InternetOpenA");
    }
    // Declared before the request so that it is destroyed after it: closing a connection handle
    // also ends the requests opened on it.
    CInternetHandle connection;
    const CInternetHandle request = OpenAnswered(who, session.get(), url, connection);
    if (!request) {
        return false;
    }
    HANDLE raw = ::CreateFileA(dest.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE; as null, it fails the test below and
    // is never closed.
    CFileHandle file(raw != INVALID_HANDLE_VALUE ? raw : nullptr);
    if (!file) {
        return Fail(who, "CreateFileA");
    }
    std::vector<char> block(blockSize);
    for (;;) {
        DWORD count = 0;
        if (!::InternetReadFile(request.get(), block.data(), blockSize, &count)) {
            return Fail(who, "InternetReadFile");
        }
        // A successful read of zero bytes marks the end of the answer.
        if (count == 0) {
            return !flush || ::FlushFileBuffers(file.get()) || Fail(who, "FlushFileBuffers");
        }
        DWORD written = 0;
        if (!::WriteFile(file.get(), block.data(), count, &written, nullptr) || written != count) {
            return Fail(who, "WriteFile");
        }
        // Counts only blocks written in full: 1024, 1024 and 452 give 2500.
        bytes += count;
    }
}
