// The internet sessions of a download queue: one per client, shared by every request of
// every file, so that the client's pool hands a server's connection from one file to the
// next (one session per file would open a connection per file). The WinINet one for now;
// a file that goes on through WinHTTP opens a session of its own there.
#ifndef INSTALLHELPER_QUEUE_SESSIONS_H
#define INSTALLHELPER_QUEUE_SESSIONS_H

#include "transport_factory.h"
#include "wininet_transport.h"

#include <string>

class CQueueSessions {
public:
    CQueueSessions() = default;
    // After every transport that borrowed them.
    ~CQueueSessions() { CloseSharedWinInetSession(m_shared.byPlace[0]); }
    CQueueSessions(const CQueueSessions&) = delete;
    CQueueSessions& operator=(const CQueueSessions&) = delete;

    // The WinINet session is opened at once; false with the error set when it cannot be.
    bool Open(const std::string& agent)
    {
        m_shared.byPlace[0] = OpenSharedWinInetSession(agent);
        return m_shared.byPlace[0] != nullptr;
    }
    const SharedSessions& Shared() const { return m_shared; }

private:
    SharedSessions m_shared;
};

#endif
