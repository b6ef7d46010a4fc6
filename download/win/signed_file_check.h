// The checks of a signed download on the file that came (docs/signatures.md): its signature
// file, with the download's keys and published name, and its Authenticode signature with the
// publisher rule. One check serves the whole download: the keys are imported once, and each
// URL's signature file is handed over once it has come.
//
// The check reads nothing by name. The download file hands it the handle that wrote the
// file, which nobody else can open, with the size and SHA-256 of what it wrote
// (CWrittenFileCheck, download_file.h); the Authenticode check reads through that handle.
#ifndef INSTALLHELPER_SIGNED_FILE_CHECK_H
#define INSTALLHELPER_SIGNED_FILE_CHECK_H

#include "authenticode_subject.h"
#include "download_file.h"
#include "signature_failure.h"
#include "signature_options.h"
#include "signature_verifier.h"

#include <string>
#include <vector>

class CSignedFileCheck : public CWrittenFileCheck {
public:
    // The options are borrowed: they outlive the check.
    explicit CSignedFileCheck(const SignatureOptions& options) : m_options(options) {}

    // The published name of the download's first URL (PublishedNameOfUrl). False when the
    // system cannot take a key (no ECDSA P-256 or SHA-256 here).
    bool Prepare(std::string publishedName);

    // The signature file of the URL in hand, as it came from `url`.
    void TakeSignatureFile(std::string url, std::string bytes);
    bool HasSignatureFileFrom(const std::string& url) const
    {
        return m_signatureTaken && url == m_verdict.signatureUrl;
    }

    bool NeedsDigest() const override { return m_options.SignatureFileWanted(); }
    bool ReadsFile() const override { return m_options.PublisherWanted(); }
    // Every check asked for, in order: the signature file, then the Authenticode signature and
    // its publisher. Failed with Signature and the SignatureProblem as its code, Verdict()
    // saying what was found; or NotStarted when this computer could not hash.
    Outcome Check(const WrittenFile& file) override;
    const SignatureVerdict& Verdict() const { return m_verdict; }
    // The signature file at `url` is not there (404): the verdict, and the failure.
    Outcome NoteMissing(const std::string& url);

private:
    bool SignatureHolds(const WrittenFile& file);
    bool PublisherHolds(const WrittenFile& file);
    bool Fail(SignatureProblem problem);

    const SignatureOptions& m_options;
    std::vector<NameAttribute> m_publisher; // the publisher rule, read
    CSignatureVerifier m_verifier;
    bool m_signatureTaken = false;
    std::string m_signatureFile;
    // Its signature URL is the signature file's in hand (or the one missing), its published
    // name the download's.
    SignatureVerdict m_verdict;
    bool m_systemFailed = false;
};

#endif
