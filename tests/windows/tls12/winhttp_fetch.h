// Synchronous WinHTTP requests for the probe: one GET with chosen protocols, extra request
// headers and redirect policy, and what came back (the failure code, the secure-failure
// flags that the client's callback reported, the status, chosen response fields, the body).
#ifndef INSTALLHELPER_TESTS_WINHTTP_FETCH_H
#define INSTALLHELPER_TESTS_WINHTTP_FETCH_H

#include "winhttp_client.h" // CWinHttpHandle

#include <windows.h>
#include <winhttp.h>

#include <string>
#include <vector>

struct WinHttpAsk {
    std::string url;
    DWORD protocols = 0; // WINHTTP_OPTION_SECURE_PROTOCOLS on the session; 0: the default
    std::wstring headers; // added to the request, "Name: value\r\n" each
    bool followRedirects = true;
    bool readBody = true;
};

// One response field as WinHttpQueryHeaders gives it.
struct WinHttpField {
    bool present = false;
    DWORD error = 0; // when absent
    std::string text;
};

struct WinHttpAnswer {
    DWORD setOptionError = 0; // the protocols' WinHttpSetOption: 0 accepted, else its error
    DWORD failedStep = 0;     // 1 send, 2 receive, 3 read; 0 none
    DWORD error = 0;          // the failure's code; 0: the body was read to its end
    DWORD secureFailureFlags = 0;
    bool secureFailureSeen = false;
    // Whether the server's certificate could still be queried on the request after a failed
    // send (WINHTTP_OPTION_SERVER_CERT_CONTEXT), and its subject then.
    bool certificateAfterFailure = false;
    std::string certificateSubject;
    DWORD status = 0;
    std::string body;
};

// Sends the request; `inspect` is called after the response head with the open request,
// before the body is read.
template <typename Inspect>
WinHttpAnswer FetchWithWinHttp(const WinHttpAsk& ask, Inspect inspect);

WinHttpAnswer FetchWithWinHttp(const WinHttpAsk& ask);

// The field of `query` (WINHTTP_QUERY_...) with the given index (0 first), as text.
WinHttpField QueryField(HINTERNET request, DWORD query, DWORD index = 0);
// Every field of the head as the client gives it (WINHTTP_QUERY_RAW_HEADERS_CRLF).
std::string RawHead(HINTERNET request);

// The underlying fetch, with an inspection callback that may be empty.
using WinHttpInspect = void (*)(HINTERNET request, void* context);
WinHttpAnswer FetchWithWinHttpRaw(const WinHttpAsk& ask, WinHttpInspect inspect, void* context);

template <typename Inspect>
WinHttpAnswer FetchWithWinHttp(const WinHttpAsk& ask, Inspect inspect)
{
    return FetchWithWinHttpRaw(
        ask, [](HINTERNET request, void* context) { (*static_cast<Inspect*>(context))(request); }, &inspect);
}

std::string WinHttpOutcome(const WinHttpAnswer& answer);

#endif
