// The transport over WinHTTP, for https that the WinINet transport cannot negotiate: a
// session that asks for TLS 1.2 (and 1.3 where the system takes the flag) explicitly, over
// the WinHTTP client (winhttp_client.h). The certificate checks stay as the system makes
// them; redirects are the worker's own, as on the WinINet side.
//
// This header names no WinHTTP type: the worker, which holds WinINet's, makes the transport
// through it.
#ifndef INSTALLHELPER_WINHTTP_TRANSPORT_H
#define INSTALLHELPER_WINHTTP_TRANSPORT_H

#include "transport.h"

#include <windows.h>

#include <memory>

// events: where connection events go until Close; abortEvent: borrowed, outlives the
// transport; proxy: the user's proxy as WinINet reads it (WinHTTP does not).
std::unique_ptr<CTransport> CreateWinHttpTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs,
                                                   const TransportProxy& proxy);

#endif
