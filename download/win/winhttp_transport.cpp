#include "winhttp_transport.h"

#include "text_encoding.h"
#include "winhttp_client.h"

#include <wincred.h>

#include <cwchar>

namespace {

DWORD QueryOf(ResponseField field)
{
    switch (field) {
    case ResponseField::Head:
        return WINHTTP_QUERY_RAW_HEADERS_CRLF;
    case ResponseField::ContentLength:
        return WINHTTP_QUERY_CONTENT_LENGTH;
    case ResponseField::TransferEncoding:
        return WINHTTP_QUERY_TRANSFER_ENCODING;
    case ResponseField::Location:
        return WINHTTP_QUERY_LOCATION;
    case ResponseField::ContentRange:
        return WINHTTP_QUERY_CONTENT_RANGE;
    case ResponseField::EntityTag:
        return WINHTTP_QUERY_ETAG;
    case ResponseField::LastModified:
        return WINHTTP_QUERY_LAST_MODIFIED;
    case ResponseField::AcceptRanges:
        return WINHTTP_QUERY_ACCEPT_RANGES;
    case ResponseField::Date:
        return WINHTTP_QUERY_DATE;
    case ResponseField::ContentType:
        return WINHTTP_QUERY_CONTENT_TYPE;
    case ResponseField::StatusText:
        return WINHTTP_QUERY_STATUS_TEXT;
    }
    // Reached only by a value outside the cases above; without it such a value would run off the
    // end of the function.
    return WINHTTP_QUERY_RAW_HEADERS_CRLF;
}

// The strongest scheme both sides know; 0 for none.
DWORD ChosenScheme(DWORD supported)
{
    // The order decides, not the bit values: a server offering Basic and NTLM gets NTLM, and Basic
    // is taken only when nothing else matches.
    const DWORD order[] = {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_DIGEST,
                           WINHTTP_AUTH_SCHEME_BASIC};
    for (const DWORD scheme : order) {
        if ((supported & scheme) != 0) {
            return scheme;
        }
    }
    return 0;
}

// The prompt may give a name typed without a domain as "TARGET\name", after the server (or
// proxy) it was shown for (Wine's does); Basic and Digest send the name as typed, while the
// Windows schemes take the server's name as the domain of its own accounts.
const wchar_t* NameToSend(const wchar_t* typed, const std::wstring& target, DWORD scheme)
{
    const bool plain = scheme == WINHTTP_AUTH_SCHEME_BASIC || scheme == WINHTTP_AUTH_SCHEME_DIGEST;
    const std::size_t length = target.size();
    // For the target "host", "host\ann" gives "ann", while "host\" stays whole, as no name would
    // be left. The tests must keep this order: the characters at length and length + 1 are read
    // only once the text before them has matched, so the reads stay within the typed string.
    if (plain && length != 0 && std::wcsncmp(typed, target.c_str(), length) == 0 && typed[length] == L'\\' &&
        typed[length + 1] != L'\0') {
        return typed + length + 1;
    }
    return typed;
}

// URLs, names and fields in the 8-bit form the WinINet side passes them in.
std::wstring Wide(const std::string& text)
{
    return WideFromText(text, CP_ACP);
}

class CWinHttpTransport : public CTransport {
public:
    CWinHttpTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs, const TransportProxy& proxy)
        : m_proxy({Wide(proxy.server), Wide(proxy.bypass)}), m_client(abortEvent, silenceLimitMs, &events)
    {
    }
    ~CWinHttpTransport() override { Close(); }

    Outcome OpenSession(const std::string& agent) override
    {
        return Opened(m_client.OpenSession(WideFromUtf8(agent), m_proxy), TransferFailure::NotStarted,
                      ERROR_NOT_ENOUGH_MEMORY);
    }

    Outcome Connect(const TransportTarget& target) override
    {
        m_server = Wide(target.server);
        return Opened(m_client.Connect(m_server, target.port), TransferFailure::ConnectFailed,
                      ERROR_WINHTTP_INTERNAL_ERROR);
    }

    Outcome OpenRequest(const TransportTarget& target, const std::string& extraFields) override
    {
        m_fields = Wide(extraFields);
        return Opened(m_client.OpenRequest(Wide(target.object), target.secure), TransferFailure::ConnectFailed,
                      ERROR_WINHTTP_INTERNAL_ERROR);
    }

    // Also the second send of a request, with the credentials set on it.
    Outcome SendRequest() override { return m_client.SendRequest(m_fields); }

    Outcome ReadBody(char* buffer, DWORD size, DWORD& count) override { return m_client.Read(buffer, size, count); }

    ChunkedEnd EndOfChunkedBody() override
    {
        return m_client.ConnectionEnded() ? ChunkedEnd::ConnectionEnd : ChunkedEnd::LastChunk;
    }

    bool QueryStatus(unsigned& status) override
    {
        status = m_client.StatusCode();
        return status != 0;
    }

    bool QueryField(ResponseField field, std::string& value) override { return Field(field, 0, value); }

    std::vector<std::string> QueryFields(ResponseField field) override
    {
        std::vector<std::string> values;
        std::string value;
        // Indexes run from 0 until one is absent: with two fields of the name, 0 and 1 are stored
        // and 2 ends the loop. No such field gives an empty list.
        for (DWORD index = 0; Field(field, index, value); ++index) {
            values.push_back(value);
        }
        return values;
    }

    bool AskForCredentials(HWND owner) override;

    void CloseRequest() override { m_client.CloseRequest(); }
    void CloseConnection() override { m_client.CloseConnection(); }
    void Close() override { m_client.Close(); }

private:
    // A call that opens a handle: Completed, or Failed with the client's code (or fallback
    // when it gave none).
    static Outcome Opened(bool opened, TransferFailure failure, DWORD fallback)
    {
        const DWORD error = opened ? 0 : ::GetLastError();
        return opened ? CompletedOutcome() : FailedOutcome(failure, error != 0 ? error : fallback);
    }

    bool Field(ResponseField field, DWORD index, std::string& value) const
    {
        std::wstring text;
        if (!m_client.QueryField(QueryOf(field), text, index)) {
            return false;
        }
        value = TextFromWide(text, CP_ACP);
        return true;
    }

    const WinHttpProxy m_proxy;
    std::wstring m_server;
    std::wstring m_fields;
    // Declared last, so it is built after the members its callbacks use and destroyed before them.
    CWinHttpClient m_client;
};

// The system's credentials prompt for the server (or the proxy) that asked; what the user
// types is set on the request for its next send, and wiped here.
bool CWinHttpTransport::AskForCredentials(HWND owner)
{
    DWORD supported = 0;
    DWORD first = 0;
    DWORD target = 0;
    // The schemes are known only after a response that asked for credentials. When none of them is
    // in our list, the user is not prompted at all.
    if (!::WinHttpQueryAuthSchemes(m_client.Request(), &supported, &first, &target) || ChosenScheme(supported) == 0) {
        return false;
    }
    const std::wstring asking = target == WINHTTP_AUTH_TARGET_PROXY ? m_proxy.server : m_server;
    wchar_t user[CREDUI_MAX_USERNAME_LENGTH + 1] = {};
    wchar_t password[CREDUI_MAX_PASSWORD_LENGTH + 1] = {};
    CREDUI_INFOW info = {};
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    BOOL save = FALSE;
    // Generic credentials take the name as typed and are what permits the always-show flag. That
    // flag makes the prompt appear even if a stored credential exists, and nothing typed is saved.
    const DWORD flags = CREDUI_FLAGS_GENERIC_CREDENTIALS | CREDUI_FLAGS_DO_NOT_PERSIST | CREDUI_FLAGS_ALWAYS_SHOW_UI;
    const bool given = ::CredUIPromptForCredentialsW(&info, asking.c_str(), nullptr, 0, user, CREDUI_MAX_USERNAME_LENGTH + 1,
                                                     password, CREDUI_MAX_PASSWORD_LENGTH + 1, &save, flags) == NO_ERROR;
    const DWORD scheme = ChosenScheme(supported);
    // A cancelled prompt skips this call, yet still reaches the wipe below. Setting credentials
    // sends nothing: the caller must send this same request again, without closing it first.
    const bool set = given && ::WinHttpSetCredentials(m_client.Request(), target, scheme,
                                                      NameToSend(user, asking, scheme), password, nullptr);
    ::SecureZeroMemory(password, sizeof password);
    return set;
}

} // namespace

// Only builds the object; the caller must still open the session, and a failure there is reported
// by OpenSession.
std::unique_ptr<CTransport> CreateWinHttpTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs,
                                                   const TransportProxy& proxy)
{
    return std::unique_ptr<CTransport>(new CWinHttpTransport(events, abortEvent, silenceLimitMs, proxy));
}
