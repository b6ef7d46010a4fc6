// The steps of a signed download (docs/signatures.md): the published name and the keys as
// the download starts, the signature file of each URL fetched before its file, the
// destination kept when it already passes, and a failed check's end. The check of the file
// itself runs in the download file, on the handle that wrote it (download_file.h).
#include "transfer_worker.h"

#include "message_format.h"
#include "redirect_target.h"
#include "response_framing.h"
#include "signed_facts.h"
#include "string_ids.h"

#include <utility>

// The URL is ASCII, as its request spells it.
Outcome CTransferWorker::PrepareSignature(const std::string& url, std::string& outcomeText)
{
    // The name the publisher signed is the first URL's, as the installer gives it.
    std::string name = PublishedNameOfUrl(url);
    if (m_options.signature.SignatureFileWanted() && name.empty()) {
        outcomeText = FormatMessageText(LoadText(IDS_SIG_NAMES_NO_FILE), url);
        return FailedOutcome(TransferFailure::Usage);
    }
    if (m_signed.Prepare(std::move(name))) {
        return CompletedOutcome();
    }
    const Outcome failed = FailedOutcome(TransferFailure::NotStarted, ERROR_NOT_SUPPORTED);
    outcomeText = FailureText(failed);
    return failed;
}

Step CTransferWorker::FetchSignatureFile()
{
    const SignatureOptions& signature = m_options.signature;
    if (!signature.SignatureFileWanted()) {
        return Step::Continue;
    }
    // Under /sig=auto each URL has its own; /sig=URL is one for all.
    std::string url = signature.fromEachUrl ? SignatureUrlOf(m_urls.InHand()) : signature.url;
    if (m_signed.HasSignatureFileFrom(url)) {
        return Step::Continue;
    }
    UrlParts target;
    if (url.size() > kMaxRedirectTargetLength || !SplitDownloadUrl(url, target)) {
        return FailUrl(FailedOutcome(TransferFailure::BadUrl), FormatMessageText(LoadText(IDS_BAD_SIGNATURE_URL), url));
    }
    // The request starts from the file's place, as given (nothing of the URL in hand has been
    // asked for yet): the author's headers go where the file's request would take them (its
    // given origin), and no redirect leaves https once the file's address or the signature
    // file's is https.
    m_signatureRequest = url;
    std::string bytes;
    Step step = MoveRequestTo(url, target);
    if (step == Step::Continue) {
        step = ReadSignatureFile(bytes);
    }
    m_signatureRequest.clear();
    if (step == Step::Ended || step == Step::NextUrl) {
        return step;
    }
    // Back to the file's place and its server, for the file or for another try.
    m_transport->CloseRequest();
    m_transport->CloseConnection();
    PlaceRequestAt(m_urls.InHand());
    if (step == Step::Continue) {
        m_signed.TakeSignatureFile(std::move(url), std::move(bytes));
        step = KeepCheckedDestination();
    }
    const Step connected = step == Step::Ended ? step : OpenConnection(false);
    return connected == Step::Continue ? step : connected;
}

// At most one byte past the longest signature file, read in place: a longer one is refused
// as such, without reading on.
Step CTransferWorker::ReadSignatureFile(std::string& bytes)
{
    unsigned status = 0;
    BodyFraming framing;
    Step step = RequestFile(status);
    if (step == Step::Continue) {
        step = CheckResponse(framing);
    }
    bytes.resize(kSignatureFileMaxBytes + 1);
    std::size_t received = 0;
    while (step == Step::Continue && received < bytes.size()) {
        DWORD count = 0;
        step = ReadBody(&bytes[received], static_cast<DWORD>(bytes.size() - received), count);
        if (step != Step::Continue || count == 0) {
            break;
        }
        received += count;
    }
    bytes.resize(received);
    if (step != Step::Continue || received > kSignatureFileMaxBytes ||
        BodyIsWhole(framing.kind, framing.length, received)) {
        return step;
    }
    return FailTry(FailedOutcome(TransferFailure::ConnectionBroken, kConnectionAbortedCode));
}

Step CTransferWorker::KeepCheckedDestination()
{
    if (m_destinationChecked || !m_options.signature.Wanted()) {
        return Step::Continue;
    }
    m_destinationChecked = true;
    // Only a check that pins the file keeps it: a publisher alone signs every release.
    const bool pinned = !m_options.sha256.empty() || m_options.signature.SignatureFileWanted();
    if (!pinned || !FilePasses(m_file.DestinationPath(), m_options.sha256, &m_signed)) {
        return EndIfAborted();
    }
    // The file of its own goes; the destination stays as it is.
    return End(FileEnd::Discard, CompletedOutcome(), std::string());
}

Step CTransferWorker::FailSignature(const Outcome& failed)
{
    if (failed.failure != TransferFailure::Signature) {
        return EndFailedHere(failed);
    }
    const FailureTexts texts = SignatureFailureTexts(m_signed.Verdict(), m_texts);
    return FailUrl(failed, texts.error, FileEnd::Discard, texts.box);
}

Step CTransferWorker::FailSignatureMissing(const std::string& url)
{
    return FailSignature(m_signed.NoteMissing(url));
}
