// The steps of a transfer from the response on: its checks, where the body goes, the copy of
// the body into the download file and its end.
#include "transfer_worker.h"

#include "message_format.h"
#include "progress_bar.h"
#include "progress_refresh.h"
#include "response_framing.h"
#include "resume_request.h"
#include "string_ids.h"
#include "system_tick_source.h"
#include "transfer_plan.h"

#include <vector>

namespace {

// The fields of the 206 in hand that decide whether it is the rest asked for.
PartAnswer PartInHand(CTransport& transport, bool sizeKnown, std::uint64_t length)
{
    PartAnswer part;
    transport.QueryField(ResponseField::ContentRange, part.contentRange);
    transport.QueryField(ResponseField::ContentType, part.contentType);
    transport.QueryField(ResponseField::EntityTag, part.entityTag);
    transport.QueryField(ResponseField::LastModified, part.lastModified);
    part.lengthKnown = sizeKnown;
    part.length = length;
    return part;
}

// What a later range request for the file in hand can depend on (resume_request.h).
std::string ValidatorInHand(CTransport& transport)
{
    std::string entityTag;
    std::string lastModified;
    std::string date;
    transport.QueryField(ResponseField::EntityTag, entityTag);
    transport.QueryField(ResponseField::LastModified, lastModified);
    transport.QueryField(ResponseField::Date, date);
    return ResumeValidator(entityTag, lastModified, date);
}

} // namespace

Step CTransferWorker::CheckResponse(BodyFraming& framing)
{
    std::string head;
    if (!m_transport->QueryField(ResponseField::Head, head) || !IsHttp1ResponseHead(head)) {
        return FailUrl(FailedOutcome(TransferFailure::NoValidResponse));
    }
    framing = DecideBodyFraming(m_transport->QueryFields(ResponseField::ContentLength),
                                m_transport->QueryFields(ResponseField::TransferEncoding));
    return framing.kind != BodyFraming::Invalid ? Step::Continue
                                                : FailUrl(FailedOutcome(TransferFailure::NoValidResponse));
}

// Where the body goes: after the bytes on disk for a 206 that is their rest, from the start
// of the file for a 200 (the first one, or one that sends the whole file again).
Step CTransferWorker::PlaceBody(unsigned status, const BodyFraming& framing)
{
    const bool sizeKnown = framing.kind == BodyFraming::Announced;
    if (status == 206) {
        PartAsked asked;
        asked.resumeFrom = m_tries.resumeFrom;
        asked.fullSize = m_soFar.fullSize;
        asked.validator = m_soFar.validator;
        const bool rest = IsAcceptablePart(asked, PartInHand(*m_transport, sizeKnown, framing.length));
        return rest ? Step::Continue : FailUrl(FailedOutcome(TransferFailure::NoValidResponse));
    }
    if (m_file.BytesWritten() != 0) {
        const Outcome restarted = m_file.Restart();
        if (restarted.ending != Ending::Completed) {
            return EndFailedHere(restarted);
        }
        const Step step = StartHash();
        if (step != Step::Continue) {
            return step;
        }
    }
    std::string acceptRanges;
    m_transport->QueryField(ResponseField::AcceptRanges, acceptRanges);
    m_soFar.fullSizeKnown = sizeKnown;
    m_soFar.fullSize = framing.length;
    m_soFar.validator = ValidatorInHand(*m_transport);
    m_soFar.rangesRefused = RangesRefused(acceptRanges);
    m_soFar.bodyBegun = true;
    return Step::Continue;
}

Step CTransferWorker::CopyBody(BodyFraming::Kind framing)
{
    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole. A resumed
    // try shows the whole file, continuing from the bytes already there.
    if (m_soFar.fullSizeKnown && m_display != nullptr) {
        m_display->SetBarRange(ProgressBarTop(m_soFar.fullSize));
    }
    if (m_soFar.fullSizeKnown) {
        m_frontEnd.FileAnnounced(m_soFar.fullSize);
    }
    m_frontEnd.FileProgress(m_file.BytesWritten());
    ShowStatusMessage(IDS_RETRIEVING_FILE);
    const Step step = CopyBlocks();
    return step == Step::Continue ? KeepWholeFile(framing) : step;
}

// The display follows the blocks through its throttle (progress_refresh.h).
Step CTransferWorker::CopyBlocks()
{
    CSystemTickSource ticks;
    ProgressRefresh shown = StartProgressRefresh(ticks.ReadTickCount(), m_soFar.fullSizeKnown, m_soFar.fullSize,
                                                 m_file.BytesWritten(), DisplayIntervalMs(m_options));
    for (;;) {
        DWORD count = 0;
        const Step step = ReadBody(m_block.data(), static_cast<DWORD>(m_block.size()), count);
        if (step != Step::Continue) {
            return step;
        }
        // A block read after the user asked to stop is never written.
        if (count == 0 || m_abort.Raised()) {
            if (!m_abort.Raised() && m_display != nullptr) {
                ShowBodyEnd(*m_display, ticks, shown, m_file.BytesWritten());
            }
            return Step::Continue;
        }
        const Outcome written = m_file.Write(m_block.data(), count);
        if (written.ending != Ending::Completed) {
            return EndFailedHere(written);
        }
        m_frontEnd.FileProgress(m_file.BytesWritten());
        if (m_display != nullptr) {
            ShowBlockWritten(*m_display, ticks, shown, m_file.BytesWritten());
        }
    }
}

Step CTransferWorker::KeepWholeFile(BodyFraming::Kind framing)
{
    if (m_abort.Raised()) {
        return EndStoppedDiscardingFile();
    }
    if (!BodyIsWhole(framing)) {
        // The connection ended before the announced length or the last chunk: a part of a
        // file is not a download.
        return FailTry(FailedOutcome(TransferFailure::ConnectionBroken, kConnectionAbortedCode));
    }
    std::string actual;
    if (!m_file.Verify(actual)) {
        const Outcome failed = FailedOutcome(TransferFailure::HashMismatch);
        return FailUrl(failed, FormatMessageText(LoadText(FailureTextId(failed.failure)), m_file.ExpectedSha256(), actual));
    }
    // The signed download's checks run in the download file, on the handle that wrote it.
    const Outcome placed = m_file.PutInPlace();
    if (placed.ending == Ending::Completed) {
        return EndComplete();
    }
    return placed.failure == TransferFailure::Signature ? FailSignature(placed)
                                                        : EndFailedHere(placed);
}

// A 206 goes on from the bytes on disk: the file is to have the first answer's length.
bool CTransferWorker::BodyIsWhole(BodyFraming::Kind framing)
{
    return BodyIsWhole(framing, m_soFar.fullSize, m_file.BytesWritten());
}

bool CTransferWorker::BodyIsWhole(BodyFraming::Kind framing, std::uint64_t announced, std::uint64_t received)
{
    BodyEnd end;
    end.framing = framing;
    end.announced = announced;
    end.received = received;
    if (end.framing == BodyFraming::Chunked) {
        end.chunked = m_transport->EndOfChunkedBody();
    }
    return IsWholeBody(end);
}

Step CTransferWorker::ReadBody(char* buffer, DWORD size, DWORD& count)
{
    return TakeBroken(m_transport->ReadBody(buffer, size, count));
}
