// The internet sessions of a download queue: one per client, shared by every request of
// every file, so that the client's pool hands a server's connection from one file to the
// next (one session per file would open a connection per file).
#ifndef INSTALLHELPER_QUEUE_SESSIONS_H
#define INSTALLHELPER_QUEUE_SESSIONS_H

#include "unique_handle.h"
#include "wininet_transport.h"

#include <string>

class CQueueSessions {
public:
    CQueueSessions() = default;
    // Unregistering first spares the client the status calls of a session that is going away.
    ~CQueueSessions()
    {
        if (m_wininet) {
            ::InternetSetStatusCallbackA(m_wininet.get(), nullptr);
        }
    }
    CQueueSessions(const CQueueSessions&) = delete;
    CQueueSessions& operator=(const CQueueSessions&) = delete;

    // The WinINet session is opened at once (asynchronous, the calls' callback on it); false
    // with the error set when it cannot be.
    bool Open(const std::string& agent)
    {
        m_wininet = OpenSharedSession(agent);
        return static_cast<bool>(m_wininet);
    }
    HINTERNET WinInet() const { return m_wininet.get(); }

private:
    CInternetHandle m_wininet;
};

#endif
