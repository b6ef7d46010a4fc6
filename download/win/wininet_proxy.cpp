// The user's proxy as WinINet reads it, for the transport over the other client, which
// reads none of its own (wininet_transport.h).
#include "wininet_transport.h"

#include <wininet.h>

#include <string>

namespace {

// A text option that WinINet allocated: taken over and freed.
std::string TakeOptionText(char* text)
{
    if (text == nullptr) {
        return std::string();
    }
    std::string value(text);
    ::GlobalFree(text);
    return value;
}

} // namespace

TransportProxy ReadUserProxy()
{
    INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof list;
    list.dwOptionCount = 3;
    list.pOptions = options;
    DWORD size = sizeof list;
    TransportProxy proxy;
    if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
        return proxy;
    }
    const std::string server = TakeOptionText(options[1].Value.pszValue);
    const std::string bypass = TakeOptionText(options[2].Value.pszValue);
    if ((options[0].Value.dwValue & PROXY_TYPE_PROXY) != 0) {
        proxy.server = server;
        proxy.bypass = bypass;
    }
    return proxy;
}
