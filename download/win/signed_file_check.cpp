#include "signed_file_check.h"

#include "authenticode_check.h"

#include <utility>

bool CSignedFileCheck::Prepare(std::string publishedName)
{
    m_verdict.publishedName = std::move(publishedName);
    for (std::size_t i = 0; i < m_options.keyCount; ++i) {
        if (!m_verifier.AddKey(m_options.keys[i])) {
            return false;
        }
    }
    // The options were read with this rule: it reads.
    SubjectRuleProblem problem = SubjectRuleProblem::None;
    return !m_options.PublisherWanted() || ParseSubjectRule(m_options.publisher, m_publisher, problem);
}

void CSignedFileCheck::TakeSignatureFile(std::string url, std::string bytes)
{
    m_verdict.signatureUrl = std::move(url);
    m_signatureFile = std::move(bytes);
    m_signatureTaken = true;
}

Outcome CSignedFileCheck::Check(const WrittenFile& file)
{
    // Each check writes every field its problem's texts read (signature_failure.h).
    m_verdict.problem = SignatureProblem::None;
    m_systemFailed = false;
    if (SignatureHolds(file) && PublisherHolds(file)) {
        return CompletedOutcome();
    }
    return m_systemFailed ? FailedOutcome(TransferFailure::NotStarted, ERROR_NOT_SUPPORTED)
                          : FailedOutcome(TransferFailure::Signature, static_cast<std::uint32_t>(m_verdict.problem));
}

Outcome CSignedFileCheck::NoteMissing(const std::string& url)
{
    m_verdict.signatureUrl = url;
    m_signatureTaken = false;
    Fail(SignatureProblem::FileMissing);
    return FailedOutcome(TransferFailure::Signature, static_cast<std::uint32_t>(SignatureProblem::FileMissing));
}

bool CSignedFileCheck::Fail(SignatureProblem problem)
{
    m_verdict.problem = problem;
    return false;
}

bool CSignedFileCheck::SignatureHolds(const WrittenFile& file)
{
    if (!m_options.SignatureFileWanted()) {
        return true;
    }
    const SignatureCheck outcome = m_verifier.Check(m_signatureFile, m_verdict.publishedName, file.size, file.sha256,
                                                    m_verdict.reason, m_verdict.signedFacts);
    m_verdict.size = file.size;
    m_verdict.sha256 = file.sha256;
    if (outcome == SignatureCheck::Valid) {
        return true;
    }
    if (outcome != SignatureCheck::CannotCheck) {
        return Fail(static_cast<SignatureProblem>(outcome));
    }
    m_systemFailed = true;
    return false;
}

bool CSignedFileCheck::PublisherHolds(const WrittenFile& file)
{
    if (!m_options.PublisherWanted()) {
        return true;
    }
    const AuthenticodeResult result = CheckAuthenticode(file.path, file.handle);
    m_verdict.code = static_cast<std::uint32_t>(result.code);
    using S = AuthenticodeStatus;
    switch (result.status) {
    case S::Signed:
        if (SubjectHolds(result.subject, m_publisher)) {
            return true;
        }
        m_verdict.signer = SubjectText(result.subject);
        m_verdict.expected = m_options.publisher;
        return Fail(SignatureProblem::OtherSubject);
    case S::Unsigned:
        return Fail(SignatureProblem::Unsigned);
    case S::Altered:
        return Fail(SignatureProblem::Altered);
    case S::Refused:
    case S::SignerUnreadable:
        break;
    }
    return Fail(SignatureProblem::Refused);
}
