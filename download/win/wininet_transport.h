// The transport over WinINet, asynchronous: every call that waits for the network goes
// through the asynchronous call (wininet_call.h), so that an abort or the silence limit
// ends the wait at once.
#ifndef INSTALLHELPER_WININET_TRANSPORT_H
#define INSTALLHELPER_WININET_TRANSPORT_H

#include "transport.h"
#include "unique_handle.h"
#include "wininet_call.h"

#include <windows.h>
#include <wininet.h>

// The user's proxy as WinINet uses it (the manual setting of the default connection), for a
// transport over another client; none when the user has set none (automatic configuration
// is WinINet's own).
TransportProxy ReadUserProxy();

// A session for many transports at once (a download queue's): asynchronous, with the
// calls' status callback on it, so that every connection made through it reports to its own
// transport. The client pools connections per session: a server's connection that one
// transport has finished with goes to the next. Null with the error set when it cannot be
// opened. The agent is UTF-8.
CInternetHandle OpenSharedSession(const std::string& agent);

class CWinInetTransport : public CTransport {
public:
    // events: where connection events go until Close; abortEvent: borrowed, see CWinInetCall.
    // session: borrowed, from OpenSharedSession, outlives the transport (OpenSession then
    // opens none and Close leaves it open); null: OpenSession opens one of its own.
    CWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs, HINTERNET session = nullptr);
    ~CWinInetTransport() override;

    DWORD OpenSession(const std::string& agent) override;
    DWORD Connect(const TransportTarget& target) override;
    DWORD OpenRequest(const TransportTarget& target, const std::string& extraFields) override;
    CallOutcome SendRequest(DWORD& error) override;
    CallOutcome ReadBody(char* buffer, DWORD size, DWORD& count, DWORD& error) override;
    ChunkedEnd EndOfChunkedBody() override;
    bool QueryStatus(unsigned& status) override;
    bool QueryField(ResponseField field, std::string& value) override;
    std::vector<std::string> QueryFields(ResponseField field) override;
    bool AskForCredentials(HWND owner) override;
    void CloseRequest() override;
    void CloseConnection() override;
    void Close() override;

private:
    CTransportEvents& m_events;
    CWinInetCall m_call;
    // The client holds the connection of the answer in hand as one to keep.
    bool m_persistent = false;
    // The request in hand has nothing more for the client to read: its body was read to its
    // end, or it was a HEAD.
    bool m_nothingUnread = false;
    HINTERNET Session() const { return m_borrowedSession != nullptr ? m_borrowedSession : m_session.get(); }

    HINTERNET const m_borrowedSession;
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
};

#endif
