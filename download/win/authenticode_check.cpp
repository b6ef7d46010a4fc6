#include "authenticode_check.h"

#include "text_encoding.h"

// <wincrypt.h> comes with <windows.h>; the trust provider's helpers need <wintrust.h> and
// <softpub.h> (the action's GUID).
#include <softpub.h>
#include <wintrust.h>

namespace {

// The state WinVerifyTrust keeps after a verify, released by a second call with CLOSE.
class CTrustState {
public:
    CTrustState(const std::wstring& path, HANDLE file)
    {
        m_file.cbStruct = sizeof m_file;
        m_file.pcwszFilePath = path.c_str();
        m_file.hFile = file == INVALID_HANDLE_VALUE ? nullptr : file;
        m_data.cbStruct = sizeof m_data;
        m_data.dwUIChoice = WTD_UI_NONE;
        m_data.fdwRevocationChecks = WTD_REVOKE_NONE;
        m_data.dwProvFlags = WTD_REVOCATION_CHECK_NONE;
        m_data.dwUnionChoice = WTD_CHOICE_FILE;
        m_data.pFile = &m_file;
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
    }
    ~CTrustState()
    {
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        Call();
    }
    CTrustState(const CTrustState&) = delete;
    CTrustState& operator=(const CTrustState&) = delete;

    LONG Verify() { return Call(); }

    // The certificate that signed the file, owned by the state; null when there is none.
    PCCERT_CONTEXT Signer() const
    {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(m_data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider != nullptr ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0)
                                                          : nullptr;
        if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr) {
            return nullptr;
        }
        return signer->pasCertChain[0].pCert;
    }

private:
    LONG Call()
    {
        GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        // No window: the check never asks the user anything.
        return ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &m_data);
    }

    WINTRUST_FILE_INFO m_file{};
    WINTRUST_DATA m_data{};
};

// The attributes of a certificate's subject, in the order they are encoded; false when the
// name cannot be decoded.
bool ReadSubject(PCCERT_CONTEXT certificate, std::vector<NameAttribute>& subject)
{
    CERT_NAME_INFO* name = nullptr;
    DWORD size = 0;
    const CERT_NAME_BLOB& blob = certificate->pCertInfo->Subject;
    if (!::CryptDecodeObjectEx(X509_ASN_ENCODING, X509_UNICODE_NAME, blob.pbData, blob.cbData,
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &name, &size)) {
        return false;
    }
    for (DWORD i = 0; i < name->cRDN; ++i) {
        const CERT_RDN& rdn = name->rgRDN[i];
        for (DWORD k = 0; k < rdn.cRDNAttr; ++k) {
            const CERT_RDN_ATTR& attribute = rdn.rgRDNAttr[k];
            // X509_UNICODE_NAME gives every value as UTF-16 text; Wine counts a terminating
            // NUL in some. Only trailing NULs go: one inside the value stays, so that
            // "Acme\0.example" never passes for "Acme".
            const wchar_t* value = reinterpret_cast<const wchar_t*>(attribute.Value.pbData);
            std::size_t length = attribute.Value.cbData / sizeof(wchar_t);
            while (length != 0 && value[length - 1] == L'\0') {
                --length;
            }
            subject.push_back({attribute.pszObjId, TextFromWide(std::wstring(value, length), CP_UTF8)});
        }
    }
    ::LocalFree(name);
    return true;
}

} // namespace

AuthenticodeResult CheckAuthenticode(const std::wstring& path, HANDLE file)
{
    AuthenticodeResult result;
    CTrustState state(path, file);
    result.code = state.Verify();
    switch (static_cast<DWORD>(result.code)) {
    case ERROR_SUCCESS: {
        const PCCERT_CONTEXT signer = state.Signer();
        result.status = signer != nullptr && ReadSubject(signer, result.subject) ? AuthenticodeStatus::Signed
                                                                                 : AuthenticodeStatus::SignerUnreadable;
        break;
    }
    case static_cast<DWORD>(TRUST_E_NOSIGNATURE):
    case static_cast<DWORD>(TRUST_E_SUBJECT_FORM_UNKNOWN):
        result.status = AuthenticodeStatus::Unsigned;
        break;
    case static_cast<DWORD>(TRUST_E_BAD_DIGEST):
        result.status = AuthenticodeStatus::Altered;
        break;
    default:
        result.status = AuthenticodeStatus::Refused;
        break;
    }
    // ReadSubject adds nothing when it fails: `subject` is the signer's, or empty.
    return result;
}
