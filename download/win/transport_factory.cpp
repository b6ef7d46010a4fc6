#include "transport_factory.h"

#include "winhttp_transport.h"
#include "wininet_transport.h"

std::size_t TransportCount()
{
    return kTransportPlaces;
}

std::unique_ptr<CTransport> CreateTransport(std::size_t place, CTransportEvents& events, HANDLE abortEvent,
                                            DWORD silenceLimitMs, const SharedSessions* shared)
{
    if (place == 0) {
        return CreateWinInetTransport(events, abortEvent, silenceLimitMs, shared != nullptr ? shared->byPlace[0] : nullptr);
    }
    // WinHTTP reads no proxy of its own: it goes through the one the user set for WinINet.
    return CreateWinHttpTransport(events, abortEvent, silenceLimitMs, ReadUserProxy());
}
