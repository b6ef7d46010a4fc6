// The user's proxy setting as WinINet reads and writes it (INTERNET_OPTION_PER_CONNECTION_OPTION
// on the default connection), for the probe's proxy row, which compares it with what WinHTTP
// reads from the same user.
#ifndef INSTALLHELPER_TESTS_WININET_PROXY_H
#define INSTALLHELPER_TESTS_WININET_PROXY_H

#include <string>

// "flags 0x.., server "..."" as WinINet reports them, or the failure.
std::string WinInetProxyText();
// A manual proxy for every scheme, with "<local>" bypassed; an empty server: direct again.
bool SetWinInetProxy(const std::string& server);

#endif
