// The transports a download may go through, made by their place in the order the transfer
// plan names them by (transfer_plan.h, NextTransport): WinINet, the system's usual client,
// for every download; then WinHTTP, asked for TLS 1.2, for https that WinINet could not
// negotiate. A further transport is one more place here, in files of its own; neither the
// worker nor the plan changes for it.
#ifndef INSTALLHELPER_TRANSPORT_FACTORY_H
#define INSTALLHELPER_TRANSPORT_FACTORY_H

#include "transport.h"

#include <windows.h>

#include <cstddef>
#include <memory>

// How many places there are.
constexpr std::size_t kTransportPlaces = 2;
std::size_t TransportCount();

// Client sessions that a caller keeps for many downloads (a download queue's), by place:
// the transport of a place borrows its session instead of opening one of its own, so that
// the client's pool hands a server's connection from one download to the next. A place
// without one (null) opens its own. Today the WinINet place's (OpenSharedWinInetSession).
struct SharedSessions {
    void* byPlace[kTransportPlaces] = {};
};

// The transport at `place` (below TransportCount()). events: where its connection events go
// until Close; abortEvent: borrowed, outlives the transport; shared: borrowed, outlives it
// too, or null.
std::unique_ptr<CTransport> CreateTransport(std::size_t place, CTransportEvents& events, HANDLE abortEvent,
                                            DWORD silenceLimitMs, const SharedSessions* shared = nullptr);

#endif
