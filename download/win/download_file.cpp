#include "download_file.h"

#include "hex_text.h"
#include "unique_handle_core.h"

#include <algorithm>
#include <vector>

namespace {

// Names tried for the file beside the destination before the download gives up.
const int kOwnNameTries = 64;
const DWORD kHashBlockSize = 65536;

// The destination's folder, with its last separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// "~ih" and the process, the thread and the try, in 26 characters: no two live downloads
// can name the same file, and a name left by an ended process is skipped (CREATE_NEW).
std::wstring OwnName(const std::wstring& folder, int attempt)
{
    wchar_t name[32] = {};
    ::wsprintfW(name, L"~ih%08lx%08lx%02x.part", ::GetCurrentProcessId(), ::GetCurrentThreadId(), attempt);
    return folder + name;
}

// A destination with the read-only attribute is not replaced, even by a process that could
// write it all the same (Wine as root opens it for writing and renames over it): the
// download fails as Windows fails to open it, with ERROR_ACCESS_DENIED, before anything is
// fetched.
bool DestinationReadOnly(const std::wstring& destPath)
{
    const DWORD attributes = ::GetFileAttributesW(destPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return false;
    }
    ::SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

// An existing destination must be one that the download could replace: a file held open
// without write sharing fails now, before anything is fetched.
bool DestinationWritable(const std::wstring& destPath)
{
    CFileHandle probe(::CreateFileW(destPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return probe.valid() || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

} // namespace

CDownloadFile::~CDownloadFile()
{
    DeleteOwnFile();
}

Outcome CDownloadFile::Create(const std::wstring& destPath)
{
    m_destPath = destPath;
    const bool created =
        !DestinationReadOnly(destPath) && (m_beside ? CreateBeside(destPath) : m_file.OpenForWriting(destPath));
    return created ? CompletedOutcome() : FailedOutcome(TransferFailure::FileNotCreated, ::GetLastError());
}

bool CDownloadFile::CreateBeside(const std::wstring& destPath)
{
    if (!DestinationWritable(destPath)) {
        return false;
    }
    const std::wstring folder = FolderOf(destPath);
    for (int attempt = 0; attempt < kOwnNameTries; ++attempt) {
        const std::wstring name = OwnName(folder, attempt);
        if (m_file.CreateExclusive(name, m_check != nullptr && m_check->ReadsFile())) {
            m_ownPath = name;
            // The file goes with its handle, so a process that dies (killed, or ended
            // before the worker could clean up) leaves nothing beside the destination; the
            // complete file is spared just before it is moved (PutInPlace). Without the
            // mark (a file system that refuses it) the download still runs: every end but a
            // kill deletes the file by name.
            m_file.DeleteWhenClosed(true);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    return false;
}

Outcome CDownloadFile::StartHash()
{
    const bool started = !m_hashed || m_hash.Restart();
    return started ? CompletedOutcome() : FailedOutcome(TransferFailure::NotStarted, ERROR_NOT_SUPPORTED);
}

Outcome CDownloadFile::Write(const char* block, DWORD count)
{
    if (!m_file.Write(block, count)) {
        return FailedOutcome(TransferFailure::FileNotWritten, ::GetLastError());
    }
    // Hashed as written: the digest covers exactly the bytes on disk, over every try.
    if (m_hashed && !m_hash.Add(block, count)) {
        return FailedOutcome(TransferFailure::FileNotWritten, ERROR_NOT_SUPPORTED);
    }
    m_bytesWritten += count;
    return CompletedOutcome();
}

Outcome CDownloadFile::Restart()
{
    if (!m_file.Restart()) {
        return FailedOutcome(TransferFailure::FileNotWritten, ::GetLastError());
    }
    m_bytesWritten = 0;
    return CompletedOutcome();
}

bool CDownloadFile::Verify(std::string& actual)
{
    unsigned char digest[32] = {};
    const bool finished = !m_hashed || m_hash.FinishDigest(digest);
    std::copy(digest, digest + 32, m_digest.begin());
    if (m_expectedSha256.empty()) {
        return finished;
    }
    actual = finished ? LowerHexText(digest, 32) : std::string();
    return actual == m_expectedSha256;
}

Outcome CDownloadFile::PutInPlace()
{
    if (!m_beside) {
        return CompletedOutcome();
    }
    if (m_check != nullptr) {
        const Outcome checked = m_check->Check(WrittenFile{m_file.Handle(), m_ownPath, m_bytesWritten, m_digest});
        if (checked.ending != Ending::Completed) {
            return checked;
        }
    }
    const bool placed = m_file.Flush() && m_file.DeleteWhenClosed(false) && m_file.RenameReplacing(m_destPath);
    if (!placed) {
        const DWORD error = ::GetLastError();
        DeleteOwnFile();
        return FailedOutcome(TransferFailure::FileNotPlaced, error);
    }
    // The data went to the disk before the new name; the name goes after it.
    m_file.Flush();
    m_file.Close();
    m_ownPath.clear();
    return CompletedOutcome();
}

void CDownloadFile::DeleteOwnFile()
{
    if (!m_ownPath.empty()) {
        m_file.Close();
        ::DeleteFileW(m_ownPath.c_str());
        m_ownPath.clear();
    }
}

void CDownloadFile::End(FileEnd end)
{
    if (m_beside && end != FileEnd::Keep) {
        DeleteOwnFile();
        return;
    }
    switch (end) {
    case FileEnd::Keep:
        m_file.Close();
        break;
    case FileEnd::Discard:
        m_file.Close();
        ::DeleteFileW(m_destPath.c_str());
        break;
    case FileEnd::LeaveOpen:
        break;
    }
}

namespace {

// The count and SHA-256 of the bytes of an open file, read from its start.
bool ReadDigest(HANDLE file, std::uint64_t& size, std::array<unsigned char, 32>& digest)
{
    CSha256 hash;
    if (!hash.Restart()) {
        return false;
    }
    std::vector<char> block(kHashBlockSize);
    size = 0;
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file, block.data(), kHashBlockSize, &count, nullptr) || !hash.Add(block.data(), count)) {
            return false;
        }
        if (count == 0) {
            unsigned char bytes[32];
            const bool finished = hash.FinishDigest(bytes);
            std::copy(bytes, bytes + 32, digest.begin());
            return finished;
        }
        size += count;
    }
}

} // namespace

// Readers may share the file, writers may not: the bytes checked stay the bytes on disk.
bool FilePasses(const std::wstring& path, const std::string& expectedSha256, CWrittenFileCheck* check)
{
    CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    std::uint64_t size = 0;
    std::array<unsigned char, 32> digest{};
    if (!file.valid() || !ReadDigest(file.get(), size, digest) ||
        (!expectedSha256.empty() && LowerHexText(digest.data(), 32) != expectedSha256)) {
        return false;
    }
    return check == nullptr || check->Check(WrittenFile{file.get(), path, size, digest}).ending == Ending::Completed;
}
