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
// transport (see CWinInetCall).
std::unique_ptr<CTransport> CreateWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs);

#endif
