// The Authenticode signature of a file, by the system's own check (WinVerifyTrust with the
// generic verify action, no UI, no revocation check), and the subject of the certificate
// that signed it, for the publisher rule (authenticode_subject.h).
//
// What the answer means depends on the system. Windows checks the file's digest against
// the signature and the signer's chain up to a root it trusts (a self-signed or unknown
// root is refused), as its policy has it. Wine 8 checks the digest only and accepts any
// root, so there a valid answer says "these bytes were signed by this certificate" and no
// more; the subject rule is what ties the certificate to the publisher.
#ifndef INSTALLHELPER_AUTHENTICODE_CHECK_H
#define INSTALLHELPER_AUTHENTICODE_CHECK_H

#include "authenticode_subject.h"

#include <windows.h>

#include <string>
#include <vector>

enum class AuthenticodeStatus {
    Signed,           // the system accepts the signature: `subject` is the signer's
    Unsigned,         // no signature (TRUST_E_NOSIGNATURE, or a kind of file that has none)
    Altered,          // the bytes are not the ones signed (TRUST_E_BAD_DIGEST)
    Refused,          // any other refusal, in `code`: an untrusted root, an expired or
                      // revoked certificate, a file that cannot be read, ...
    SignerUnreadable, // accepted, but the signer's certificate could not be read: refused too
};

struct AuthenticodeResult {
    AuthenticodeStatus status = AuthenticodeStatus::Refused;
    LONG code = 0;                       // WinVerifyTrust's answer
    std::vector<NameAttribute> subject;  // Signed: the signer certificate's subject, in order
};

// Checks the file at `path`; `file`, when it is not INVALID_HANDLE_VALUE, is an open handle
// of that file (with read access) that the system reads instead of opening the path, so
// that the bytes checked are the bytes of that handle.
AuthenticodeResult CheckAuthenticode(const std::wstring& path, HANDLE file);

#endif
