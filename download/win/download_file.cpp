#include "download_file.h"

bool CDownloadFile::Create(const std::wstring& destPath)
{
    m_destPath = destPath;
    return m_file.OpenForWriting(destPath);
}

bool CDownloadFile::StartHash()
{
    return m_expectedSha256.empty() || m_hash.Restart();
}

bool CDownloadFile::Write(const char* block, DWORD count, DWORD& error)
{
    try {
        m_file.Write(block, count);
    } catch (const CFileException& failure) {
        error = static_cast<DWORD>(failure.OsError());
        return false;
    }
    // Hashed as written: the digest covers exactly the bytes on disk, over every try.
    if (!m_expectedSha256.empty() && !m_hash.Add(block, count)) {
        error = ERROR_NOT_SUPPORTED;
        return false;
    }
    m_bytesWritten += count;
    return true;
}

bool CDownloadFile::Restart(DWORD& error)
{
    if (!m_file.Restart()) {
        error = ::GetLastError();
        return false;
    }
    m_bytesWritten = 0;
    return true;
}

bool CDownloadFile::Verify(std::string& actual)
{
    if (m_expectedSha256.empty()) {
        return true;
    }
    actual = m_hash.FinishHex();
    return actual == m_expectedSha256;
}

void CDownloadFile::End(FileEnd end)
{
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
