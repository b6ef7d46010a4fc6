// The file a download writes: its destination, the open file, the SHA-256 of what was
// written and the count. The one place that decides what becomes of it at the end (End).
#ifndef INSTALLHELPER_DOWNLOAD_FILE_H
#define INSTALLHELPER_DOWNLOAD_FILE_H

#include "file.h"
#include "sha256.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

// What becomes of the file as the run ends.
enum class FileEnd {
    Keep,     // complete: closed, stays
    Discard,  // closed and deleted, whatever it holds
    LeaveOpen // stays open, as it is, until the worker goes; then closed and left on disk
};

class CDownloadFile {
public:
    // expectedSha256: 64 lower-case hexadecimal digits, or empty for no check.
    explicit CDownloadFile(std::string expectedSha256) : m_expectedSha256(std::move(expectedSha256)) {}

    // Creates the file, truncating an existing one; false with the reason in GetLastError.
    bool Create(const std::wstring& destPath);
    // Starts the digest afresh (when one is asked for); false when the system has no SHA-256.
    bool StartHash();
    // Appends the block and adds it to the digest; false with the error code.
    bool Write(const char* block, DWORD count, DWORD& error);
    // Empties the file for a body that starts again from its first byte; false with the
    // error code.
    bool Restart(DWORD& error);
    std::uint64_t BytesWritten() const { return m_bytesWritten; }
    // True when no digest was asked for or the bytes written have it; else `actual` is
    // the digest they have.
    bool Verify(std::string& actual);
    const std::string& ExpectedSha256() const { return m_expectedSha256; }

    void End(FileEnd end);

private:
    const std::string m_expectedSha256;
    std::wstring m_destPath;
    CFile m_file;
    CSha256 m_hash;
    std::uint64_t m_bytesWritten = 0;
};

#endif
