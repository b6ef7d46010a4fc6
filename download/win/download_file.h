// The file a download writes: its destination, the open file, the SHA-256 of what was
// written and the count. The one place that decides what becomes of it at the end (End).
//
// Two ways to write it. Straight into the destination, which is created (truncating an
// existing file) as the download starts; or beside it: into a new file of its own in the
// destination's folder, which nobody else can open, and which replaces the destination in
// one step only once it is complete and checked (PutInPlace). A download beside the
// destination leaves the destination as it was on every other end, and never leaves its
// own file behind: the system deletes it with its handle, even when the process is killed.
// Either way a destination with the read-only attribute is never written.
//
// A check of the complete file (a signed download's, CWrittenFileCheck) runs on the handle
// that wrote the file, which nobody else can open, and the same handle then gives the file
// the destination's name: the bytes checked are the bytes put in place.
#ifndef INSTALLHELPER_DOWNLOAD_FILE_H
#define INSTALLHELPER_DOWNLOAD_FILE_H

#include "file.h"
#include "sha256.h"
#include "transfer_failure.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// A file as a check before its move sees it: the handle it is open with (for reading too),
// its name (for the system's calls that want one beside the handle), and the count and
// SHA-256 of its bytes.
struct WrittenFile {
    HANDLE handle;
    const std::wstring& path;
    std::uint64_t size;
    const std::array<unsigned char, 32>& sha256;
};

// A check that the complete file must pass before it is put in place.
class CWrittenFileCheck {
public:
    // What the check needs of the file: the digest of its bytes, reading it through its handle.
    virtual bool NeedsDigest() const = 0;
    virtual bool ReadsFile() const = 0;
    // Completed when the file passes; else the failure (its details are the check's own).
    virtual Outcome Check(const WrittenFile& file) = 0;

protected:
    ~CWrittenFileCheck() = default;
};

// What becomes of the file as the run ends.
enum class FileEnd {
    Keep,     // complete: closed, stays (beside the destination: after PutInPlace)
    Discard,  // closed and deleted, whatever it holds
    LeaveOpen // stays open, as it is, until the worker goes; then closed and left on disk
              // (beside the destination: as Discard)
};

class CDownloadFile {
public:
    // expectedSha256: 64 lower-case hexadecimal digits, or empty for no check. beside:
    // write beside the destination, as above. check: what the complete file must pass as
    // well, or null; borrowed (beside the destination only).
    CDownloadFile(std::string expectedSha256, bool beside, CWrittenFileCheck* check = nullptr)
        : m_expectedSha256(std::move(expectedSha256)), m_beside(beside), m_check(check),
          m_hashed(!m_expectedSha256.empty() || (check != nullptr && check->NeedsDigest()))
    {
    }
    // A file beside the destination that was not put in place goes.
    ~CDownloadFile();

    CDownloadFile(const CDownloadFile&) = delete;
    CDownloadFile& operator=(const CDownloadFile&) = delete;

    // Each call answers how it ended, as the transfer's steps do (transfer_failure.h), with
    // the system's error code.
    // Creates the file, truncating an existing destination, or beside it (an existing
    // destination must then be one that could be written): FileNotCreated
    // (ERROR_ACCESS_DENIED for a read-only destination).
    Outcome Create(const std::wstring& destPath);
    // Starts the digest afresh (when one is asked for): NotStarted when the system has no
    // SHA-256.
    Outcome StartHash();
    // Appends the block and adds it to the digest: FileNotWritten.
    Outcome Write(const char* block, DWORD count);
    // Empties the file for a body that starts again from its first byte: FileNotWritten.
    Outcome Restart();
    std::uint64_t BytesWritten() const { return m_bytesWritten; }
    const std::wstring& DestinationPath() const { return m_destPath; }
    // Ends the digest of the bytes written. True when no SHA-256 was asked for or they have
    // it; else `actual` is the one they have.
    bool Verify(std::string& actual);
    const std::string& ExpectedSha256() const { return m_expectedSha256; }
    // The complete file, after Verify, becomes the destination: beside it, once it passes
    // the check, written through to the disk and given the destination's name by its own
    // handle, in one step. The check's failure leaves the file as it is (a next URL starts
    // it anew); FileNotPlaced, with the destination as it was and the file deleted.
    Outcome PutInPlace();

    void End(FileEnd end);

private:
    bool CreateBeside(const std::wstring& destPath);
    void DeleteOwnFile();

    const std::string m_expectedSha256;
    const bool m_beside;
    CWrittenFileCheck* const m_check;
    const bool m_hashed; // the bytes are hashed as they are written
    std::wstring m_destPath;
    std::wstring m_ownPath; // beside the destination: the file written; empty once gone or in place
    CFile m_file;
    CSha256 m_hash;
    std::array<unsigned char, 32> m_digest{};
    std::uint64_t m_bytesWritten = 0;
};

// Whether the file at `path` exists, has the SHA-256 asked for (lower-case hex, when one is)
// and passes the check (when there is one), read through one handle that nobody may write
// meanwhile.
bool FilePasses(const std::wstring& path, const std::string& expectedSha256, CWrittenFileCheck* check);

// Whether the file at `path` exists and has the SHA-256 `expectedSha256` (lower-case hex).
inline bool FileHasSha256(const std::wstring& path, const std::string& expectedSha256)
{
    return FilePasses(path, expectedSha256, nullptr);
}

#endif
