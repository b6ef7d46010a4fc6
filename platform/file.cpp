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
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return m_handle.valid();
}

bool CFile::Flush()
{
    return ::FlushFileBuffers(m_handle.get()) != FALSE;
}

void CFile::Write(const void* data, DWORD length)
{
    DWORD written = 0;
    if (!::WriteFile(m_handle.get(), data, length, &written, nullptr)) {
        throw CFileException(static_cast<long>(::GetLastError()));
    }
    if (written != length) {
        throw CFileException(-1);
    }
}

bool CFile::Restart()
{
    LARGE_INTEGER start = {};
    return ::SetFilePointerEx(m_handle.get(), start, nullptr, FILE_BEGIN) && ::SetEndOfFile(m_handle.get());
}
