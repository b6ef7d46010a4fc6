#include "file.h"

bool CFile::OpenForWriting(const std::wstring& path)
{
    Close();
    m_handle.reset(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_handle.valid();
}

bool CFile::CreateExclusive(const std::wstring& path)
{
    Close();
    m_handle.reset(
        ::CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_handle.valid();
}

// The disposition, not FILE_FLAG_DELETE_ON_CLOSE: a disposition set can be cleared again,
// while the flag, once given to CreateFile, cannot (clearing the disposition of such a
// handle does not keep the file, on Windows and under Wine alike).
bool CFile::DeleteWhenClosed(bool deleted)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return ::SetFileInformationByHandle(m_handle.get(), FileDispositionInfo, &disposition, sizeof disposition) !=
           FALSE;
}

bool CFile::Flush()
{
    return ::FlushFileBuffers(m_handle.get()) != FALSE;
}

// A write that took only part of the block (a disk that filled up during it) goes on with
// the rest, so that the failure comes with the system's reason (112, disk full); a write
// that takes nothing at all without a reason is one on a full disk too.
bool CFile::Write(const void* data, DWORD length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (length != 0) {
        DWORD written = 0;
        if (!::WriteFile(m_handle.get(), bytes, length, &written, nullptr)) {
            return false;
        }
        if (written == 0 || written > length) {
            ::SetLastError(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

bool CFile::Restart()
{
    LARGE_INTEGER start = {};
    return ::SetFilePointerEx(m_handle.get(), start, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_handle.get());
}
