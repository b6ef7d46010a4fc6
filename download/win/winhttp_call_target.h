// What the WinHTTP client's callbacks reach (winhttp_client.h): the completion of the
// pending call, the time of the last sign of life, the statuses passed on to the client's
// sink, and whether the client met the end of the connection. WinHTTP calls back on threads
// of its own, also for a call that was abandoned, so a target whose call was abandoned while
// pending is never freed (CWinHttpClient::CloseRequest): it is a read block and an event per
// abandoned download. It also owns the buffer that WinHTTP reads into, for the same reason.
#ifndef INSTALLHELPER_WINHTTP_CALL_TARGET_H
#define INSTALLHELPER_WINHTTP_CALL_TARGET_H

#include "critical_section.h"
#include "winhttp_client.h"

#include <windows.h>

#include <atomic>
#include <vector>

class CWinHttpCallTarget {
public:
    // The most one read asks for; the body's bytes pass through the target's block.
    static constexpr DWORD kBlockSize = 65536;

    explicit CWinHttpCallTarget(CWinHttpStatusSink* sink)
        : m_sink(sink), m_completed(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_block(kBlockSize)
    {
        NoteSignOfLife();
    }

    // From now on the sink hears nothing, also from a callback already under way.
    void Detach()
    {
        CCriticalSectionLock lock(m_lock);
        m_sink = nullptr;
    }

    bool Valid() const { return m_completed.valid(); }
    HANDLE Completed() const { return m_completed.get(); }
    char* Block() { return m_block.data(); }

    // Before a call: no earlier completion may count for it.
    void ExpectCompletion()
    {
        ::ResetEvent(m_completed.get());
        m_succeeded = false;
        m_error = 0;
        m_count = 0;
        NoteSignOfLife();
    }

    void NoteSignOfLife() { m_lastSignOfLife.store(::GetTickCount()); }
    DWORD SilentFor() const { return ::GetTickCount() - m_lastSignOfLife.load(); }
    // The outcome of the completed call; read after Completed() was signalled.
    bool Succeeded() const { return m_succeeded; }
    DWORD Error() const { return m_error; }
    DWORD Count() const { return m_count; }
    DWORD SecureFailureFlags() const { return m_secureFailureFlags.load(); }
    // Once a response head is in: whether the client has met the end of the connection
    // since (a receive of 0 bytes).
    void WatchConnection() { m_connectionEnded.store(false); }
    bool ConnectionEnded() const { return m_connectionEnded.load(); }

    void OnCallback(DWORD status, LPVOID info, DWORD infoLength);

private:
    void Tell(DWORD status, LPVOID info, DWORD infoLength);
    void Complete(bool succeeded, DWORD error, DWORD count);

    CCriticalSection m_lock;
    CWinHttpStatusSink* m_sink;
    CKernelHandle m_completed;
    std::vector<char> m_block;
    std::atomic<DWORD> m_lastSignOfLife{0};
    std::atomic<DWORD> m_secureFailureFlags{0};
    std::atomic<bool> m_connectionEnded{false};
    bool m_succeeded = false;
    DWORD m_error = 0;
    DWORD m_count = 0;
};

#endif
