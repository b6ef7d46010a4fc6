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

// Only a real HTTP/1.x response with a length that can be trusted is a download.
bool CTransferWorker::CheckResponse(BodyFraming& framing)
{
    std::string head;
    if (!m_transport->QueryField(ResponseField::Head, head) || !IsHttp1ResponseHead(head)) {
        End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
        return false;
    }
    framing = DecideBodyFraming(m_transport->QueryFields(ResponseField::ContentLength),
                                m_transport->QueryFields(ResponseField::TransferEncoding));
    if (framing.kind == BodyFraming::Invalid) {
        End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
        return false;
    }
    return true;
}

// Where the body goes: after the bytes on disk for a 206 that is their rest, from the start
// of the file for a 200 (the first one, or one that sends the whole file again).
bool CTransferWorker::BeginBody(unsigned status, const BodyFraming& framing)
{
    const bool sizeKnown = framing.kind == BodyFraming::Announced;
    m_answerFraming = framing.kind;
    if (status == 206) {
        PartAsked asked;
        asked.resumeFrom = m_resumeFrom;
        asked.fullSize = m_fullSize;
        asked.validator = m_validator;
        if (!IsAcceptablePart(asked, PartInHand(*m_transport, sizeKnown, framing.length))) {
            End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
            return false;
        }
        return true;
    }
    if (m_file.BytesWritten() != 0) {
        DWORD error = 0;
        if (!m_file.Restart(error)) {
            EndFailedHere(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (!StartHash()) {
            return false;
        }
    }
    m_fullSizeKnown = sizeKnown;
    m_fullSize = framing.length;
    std::string acceptRanges;
    m_transport->QueryField(ResponseField::AcceptRanges, acceptRanges);
    m_validator = ValidatorInHand(*m_transport);
    m_rangesRefused = RangesRefused(acceptRanges);
    m_bodyBegun = true;
    return true;
}

bool CTransferWorker::CopyBody()
{
    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole. A resumed
    // try shows the whole file, continuing from the bytes already there.
    if (m_fullSizeKnown && m_display != nullptr) {
        m_display->SetBarRange(ProgressBarTop(m_fullSize));
    }
    ShowStatusMessage(IDS_RETRIEVING_FILE);
    return CopyBlocks() && FinishBody();
}

// The display follows the blocks at most every displayIntervalMs; the last block of the
// body is always shown.
bool CTransferWorker::CopyBlocks()
{
    CSystemTickSource ticks;
    ProgressRefresh refresh =
        StartProgressRefresh(ticks.ReadTickCount(), m_fullSizeKnown, m_fullSize, m_file.BytesWritten());
    const DWORD interval = m_options.displayIntervalMs;
    std::uint32_t shownAt = refresh.startTicks - interval;
    bool behind = false;
    for (;;) {
        DWORD count = 0;
        if (!ReadBody(m_block.data(), m_options.blockSize, count)) {
            return false;
        }
        // A block read after the user asked to stop is never written.
        if (count == 0 || m_abort.load()) {
            if (behind && !m_abort.load()) {
                UpdateProgressDisplay(*m_display, ticks, refresh, m_file.BytesWritten());
            }
            return true;
        }
        DWORD error = 0;
        if (!m_file.Write(m_block.data(), count, error)) {
            EndFailedHere(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (m_display != nullptr) {
            const std::uint32_t now = ticks.ReadTickCount();
            behind = interval != 0 && now - shownAt < interval;
            if (!behind) {
                UpdateProgressDisplay(*m_display, ticks, refresh, m_file.BytesWritten());
                shownAt = now;
            }
        }
    }
}

bool CTransferWorker::FinishBody()
{
    if (m_abort.load()) {
        EndStoppedDiscardingFile();
        return false;
    }
    if (!BodyIsWhole()) {
        // The connection ended before the announced length or the last chunk: a part of a
        // file is not a download.
        EndFailedOrRetry(IDS_TRANSFER_ERROR, ERROR_INTERNET_CONNECTION_ABORTED);
        return false;
    }
    std::string actual;
    if (!m_file.Verify(actual)) {
        End(FileEnd::Discard, true, FormatMessageText(LoadText(IDS_HASH_MISMATCH), m_file.ExpectedSha256(), actual));
        return false;
    }
    DWORD error = 0;
    if (!m_file.PutInPlace(error)) {
        EndFailedHere(IDS_FILE_OPEN_ERROR, error);
        return false;
    }
    End(FileEnd::Keep, false, std::string());
    return true;
}

bool CTransferWorker::BodyIsWhole()
{
    BodyEnd end;
    end.framing = m_answerFraming;
    // A 206 goes on from the bytes on disk: the file is to have the first answer's length.
    end.announced = m_fullSize;
    end.received = m_file.BytesWritten();
    if (end.framing == BodyFraming::Chunked) {
        end.chunked = m_transport->EndOfChunkedBody();
    }
    return IsWholeBody(end);
}

bool CTransferWorker::ReadBody(char* buffer, DWORD size, DWORD& count)
{
    DWORD error = 0;
    const CallEnd end = TakeOutcome(m_transport->ReadBody(buffer, size, count, error), error);
    if (end == CallEnd::Failed) {
        EndFailedOrRetry(IDS_TRANSFER_ERROR, error);
    }
    return end == CallEnd::Completed;
}
