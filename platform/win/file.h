// A file opened for writing.
#ifndef INSTALLHELPER_FILE_H
#define INSTALLHELPER_FILE_H

#include "unique_handle_core.h"

#include <string>

class CFile {
public:
    // Creates the file, truncating an existing one, for writing only; others may read it
    // meanwhile but not write it. Answers false on failure, with the reason in GetLastError.
    bool OpenForWriting(const std::wstring& path);
    // Creates a file that must not exist yet, for writing (and deleting) only, shared with
    // nobody: no other handle can open it while this one is open. False on failure
    // (ERROR_FILE_EXISTS when the name is taken), with the reason in GetLastError.
    bool CreateExclusive(const std::wstring& path);

    // After CreateExclusive: whether the file goes when its handle is closed, by Close or
    // by the system as the process ends, killed or not. The file keeps its name meanwhile.
    // False on failure, with the reason in GetLastError.
    bool DeleteWhenClosed(bool deleted);

    // Writes what the system still holds of the file through to the disk; false on failure,
    // with the reason in GetLastError.
    bool Flush();

    // Empties the file and writes from its start again; false on failure, with the reason in
    // GetLastError.
    bool Restart();

    // Writes all of the bytes; false on failure, with the reason in GetLastError.
    bool Write(const void* data, DWORD length);

    // Closing a file that is not open does nothing.
    void Close() noexcept { m_handle.reset(); }

private:
    CFileHandle m_handle;
};

#endif
