// The transport over WinINet, asynchronous: every call that waits for the network goes
// through the asynchronous call (wininet_call.h), so that an abort or the silence limit
// ends the wait at once.
//
// This header names no WinINet type: the transport factory, which makes the transports of
// both clients, makes it through it.
#ifndef INSTALLHELPER_WININET_TRANSPORT_H
#define INSTALLHELPER_WININET_TRANSPORT_H

#include "transport.h"

#include <windows.h>

#include <memory>

// The user's proxy as WinINet uses it (the manual setting of the default connection), for a
// transport over another client; none when the user has set none (automatic configuration
// is WinINet's own).
TransportProxy ReadUserProxy();

// events: where connection events go until Close; abortEvent: borrowed, outlives the
// transport (see CWinInetCall); session: a shared session (below) that the transport
// borrows, or null for one of its own.
std::unique_ptr<CTransport> CreateWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs,
                                                   void* session = nullptr);

// A session for many transports at once (a download queue's), as a WinINet session handle:
// asynchronous, with the calls' status callback on it, so that every connection made
// through it reports to its own transport. The client pools connections per session: a
// server's connection that one transport has finished with goes to the next. Null with the
// error set when it cannot be opened. The agent is UTF-8. Closed after every transport that
// borrowed it.
void* OpenSharedWinInetSession(const std::string& agent);
void CloseSharedWinInetSession(void* session);

#endif
