// What the system's WinINet does against listeners that speak one TLS version each, with
// the prefix's TLS 1.2 off by default and on. The "off" rows are the ground for the second
// transport: they show which codes a negotiation failure gives, so that exactly those
// send a download on to WinHTTP.
#include "tls12_setup.h"
#include "wininet_proxy.h"

#include "stuck_call.h"
#include "unique_handle.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <string>

namespace {

struct Fetched {
    DWORD error = 0; // 0: the body was read to its end
    DWORD status = 0;
    std::string body;
};

// A plain synchronous GET, certificate checks as they come.
Fetched FetchWithWinInet(const std::string& url)
{
    Fetched fetched;
    CInternetHandle session(::InternetOpenA("tls12 probe", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CInternetHandle request;
    if (session) {
        request.reset(::InternetOpenUrlA(session.get(), url.c_str(), nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    }
    if (!request) {
        fetched.error = ::GetLastError();
        return fetched;
    }
    DWORD length = sizeof fetched.status;
    ::HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &fetched.status, &length,
                     nullptr);
    char buffer[65536];
    DWORD count = 0;
    for (;;) {
        if (!::InternetReadFile(request.get(), buffer, sizeof buffer, &count)) {
            fetched.error = ::GetLastError();
            return fetched;
        }
        if (count == 0) {
            return fetched;
        }
        fetched.body.append(buffer, count);
    }
}

std::string Outcome(const Fetched& fetched)
{
    if (fetched.error != 0) {
        return "error " + std::to_string(fetched.error);
    }
    return "status " + std::to_string(fetched.status) + ", " + std::to_string(fetched.body.size()) + " bytes";
}

struct ListenerRow {
    const char* listener;
    DWORD error; // what WinINet gives; 0: the file arrives
};

void PrintTo(const ListenerRow& row, std::ostream* out)
{
    *out << row.listener;
}

void CheckRow(const ListenerRow& row)
{
    const std::string origin = ListenerOrigin(row.listener);
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const Fetched fetched = FetchWithWinInet(origin + "/file.bin");
    PrintFigures(std::string("WinINet, ") + row.listener + ": " + Outcome(fetched));
    EXPECT_EQ(fetched.error, row.error);
    if (row.error == 0) {
        EXPECT_EQ(fetched.status, 200u);
        EXPECT_TRUE(fetched.body == expected) << "the file differs from the one served";
    }
}

class WinInetTls12Off : public ::testing::TestWithParam<ListenerRow> {};
class WinInetTls12On : public ::testing::TestWithParam<ListenerRow> {};

TEST_P(WinInetTls12Off, NegotiatesOrFailsWith)
{
    CheckRow(GetParam());
}

TEST_P(WinInetTls12On, NegotiatesOrFailsWith)
{
    CheckRow(GetParam());
}

// 12157 ERROR_INTERNET_SECURITY_CHANNEL_ERROR: for a TLS 1.2 server while TLS 1.2 is off,
// for a TLS-1.3-only one (Wine's secure channel offers no TLS 1.3), and for a server that
// answers the handshake with plain http. A TLS-1.0-only server still gets through.
INSTANTIATE_TEST_SUITE_P(Listeners, WinInetTls12Off,
                         ::testing::Values(ListenerRow{"GOOD", ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
                                           ListenerRow{"TLS13_ONLY", ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
                                           ListenerRow{"TLS10_ONLY", 0},
                                           ListenerRow{"PLAIN", ERROR_INTERNET_SECURITY_CHANNEL_ERROR}),
                         [](const ::testing::TestParamInfo<ListenerRow>& param) { return param.param.listener; });

INSTANTIATE_TEST_SUITE_P(Listeners, WinInetTls12On,
                         ::testing::Values(ListenerRow{"GOOD", 0},
                                           ListenerRow{"TLS13_ONLY", ERROR_INTERNET_SECURITY_CHANNEL_ERROR}),
                         [](const ::testing::TestParamInfo<ListenerRow>& param) { return param.param.listener; });

} // namespace

std::string WinInetProxyText()
{
    INTERNET_PER_CONN_OPTIONA options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof list;
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof list;
    if (!::InternetQueryOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
        return "failed, error " + std::to_string(::GetLastError());
    }
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%lx", options[0].Value.dwValue);
    std::string server = options[1].Value.pszValue != nullptr ? options[1].Value.pszValue : "(none)";
    if (options[1].Value.pszValue != nullptr) {
        ::GlobalFree(options[1].Value.pszValue);
    }
    return std::string("flags ") + flags + ", server \"" + server + "\"";
}

bool SetWinInetProxy(const std::string& server)
{
    INTERNET_PER_CONN_OPTIONA options[3] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = server.empty() ? PROXY_TYPE_DIRECT : (PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY);
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = const_cast<char*>(server.c_str());
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].Value.pszValue = const_cast<char*>("<local>");
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof list;
    list.dwOptionCount = server.empty() ? 1 : 3;
    list.pOptions = options;
    return ::InternetSetOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list) != FALSE;
}
