#include "winhttp_fetch.h"

#include <cstdio>

namespace {

const DWORD kStepSend = 1;
const DWORD kStepReceive = 2;
const DWORD kStepRead = 3;

// The secure-failure report arrives on the request's callback before the send fails.
void CALLBACK SecureFailureCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength)
{
    auto* answer = reinterpret_cast<WinHttpAnswer*>(context);
    if (answer == nullptr || status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE) {
        return;
    }
    answer->secureFailureSeen = true;
    if (info != nullptr && infoLength >= sizeof(DWORD)) {
        answer->secureFailureFlags = *static_cast<DWORD*>(info);
    }
}

std::string Narrow(const std::wstring& wide)
{
    std::string text;
    for (wchar_t c : wide) {
        text += c < 128 ? static_cast<char>(c) : '?';
    }
    return text;
}

bool OpenRequest(const WinHttpAsk& ask, WinHttpAnswer& answer, CWinHttpHandle& session, CWinHttpHandle& connection,
                 CWinHttpHandle& request)
{
    session.reset(::WinHttpOpen(L"tls12 probe", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        return false;
    }
    if (ask.protocols != 0) {
        DWORD protocols = ask.protocols;
        if (!::WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
            answer.setOptionError = ::GetLastError();
        }
    }
    const std::wstring url(ask.url.begin(), ask.url.end());
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        return false;
    }
    connection.reset(::WinHttpConnect(session.get(), host, parts.nPort, 0));
    if (!connection) {
        return false;
    }
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    request.reset(::WinHttpOpenRequest(connection.get(), L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                       WINHTTP_DEFAULT_ACCEPT_TYPES, secure | WINHTTP_FLAG_REFRESH));
    if (!request) {
        return false;
    }
    if (!ask.followRedirects) {
        DWORD disable = WINHTTP_DISABLE_REDIRECTS;
        ::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable);
    }
    ::WinHttpSetStatusCallback(request.get(), SecureFailureCallback, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
    return true;
}

void QueryCertificate(HINTERNET request, WinHttpAnswer& answer)
{
    PCCERT_CONTEXT certificate = nullptr;
    DWORD size = sizeof certificate;
    if (!::WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size) ||
        certificate == nullptr) {
        return;
    }
    answer.certificateAfterFailure = true;
    char name[256] = {};
    ::CertGetNameStringA(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, sizeof name);
    answer.certificateSubject = name;
    ::CertFreeCertificateContext(certificate);
}

void ReadBody(HINTERNET request, WinHttpAnswer& answer)
{
    std::vector<char> buffer(65536);
    for (;;) {
        DWORD count = 0;
        if (!::WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &count)) {
            answer.failedStep = kStepRead;
            answer.error = ::GetLastError();
            return;
        }
        if (count == 0) {
            return;
        }
        answer.body.append(buffer.data(), count);
    }
}

} // namespace

WinHttpAnswer FetchWithWinHttpRaw(const WinHttpAsk& ask, WinHttpInspect inspect, void* context)
{
    WinHttpAnswer answer;
    CWinHttpHandle session, connection, request;
    if (!OpenRequest(ask, answer, session, connection, request)) {
        answer.failedStep = kStepSend;
        answer.error = ::GetLastError();
        return answer;
    }
    const wchar_t* headers = ask.headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : ask.headers.c_str();
    const DWORD headersLength = ask.headers.empty() ? 0 : static_cast<DWORD>(-1L);
    if (!::WinHttpSendRequest(request.get(), headers, headersLength, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              reinterpret_cast<DWORD_PTR>(&answer))) {
        answer.failedStep = kStepSend;
        answer.error = ::GetLastError();
        QueryCertificate(request.get(), answer);
        return answer;
    }
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) {
        answer.failedStep = kStepReceive;
        answer.error = ::GetLastError();
        return answer;
    }
    DWORD length = sizeof answer.status;
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &answer.status, &length, WINHTTP_NO_HEADER_INDEX);
    if (inspect != nullptr) {
        inspect(request.get(), context);
    }
    if (ask.readBody) {
        ReadBody(request.get(), answer);
    }
    return answer;
}

WinHttpAnswer FetchWithWinHttp(const WinHttpAsk& ask)
{
    return FetchWithWinHttpRaw(ask, nullptr, nullptr);
}

WinHttpField QueryField(HINTERNET request, DWORD query, DWORD index)
{
    WinHttpField field;
    std::vector<wchar_t> buffer(512);
    DWORD length = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    DWORD at = index;
    if (!::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &length, &at)) {
        field.error = ::GetLastError();
        return field;
    }
    field.present = true;
    field.text = Narrow(std::wstring(buffer.data(), length / sizeof(wchar_t)));
    return field;
}

std::string RawHead(HINTERNET request)
{
    return QueryField(request, WINHTTP_QUERY_RAW_HEADERS_CRLF).text;
}

std::string WinHttpOutcome(const WinHttpAnswer& answer)
{
    char text[200];
    if (answer.error != 0) {
        std::snprintf(text, sizeof text, "error %lu at step %lu, secure failure %s flags 0x%08lx", answer.error,
                      answer.failedStep, answer.secureFailureSeen ? "reported," : "not reported,",
                      answer.secureFailureFlags);
    } else {
        std::snprintf(text, sizeof text, "status %lu, %u bytes", answer.status,
                      static_cast<unsigned>(answer.body.size()));
    }
    std::string outcome = text;
    if (answer.certificateAfterFailure) {
        outcome += ", certificate still on the request: \"" + answer.certificateSubject + "\"";
    }
    if (answer.setOptionError != 0) {
        outcome += " (protocols refused: error " + std::to_string(answer.setOptionError) + ")";
    }
    return outcome;
}
