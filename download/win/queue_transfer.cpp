#include "queue_transfer.h"

#include "text_encoding.h"

#include <utility>

TransferOptions QueueTransferOptions(const DownloadOptions& queue, const DownloadOptions& file)
{
    TransferOptions options;
    if (queue.timeoutSeconds != 0) {
        options.silenceLimitMs = static_cast<DWORD>(queue.timeoutSeconds) * 1000;
    }
    options.retries = static_cast<int>(queue.retries);
    options.sha256 = file.sha256;
    options.mirrors = file.mirrors;
    options.besideDestination = true;
    options.blockSize = kLineSpeedBlockSize;
    options.displayIntervalMs = kLineSpeedDisplayIntervalMs;
    options.namesServerAnswer = true;
    options.secondTransport = true;
    options.headerLines = file.headerLines;
    return options;
}

CQueueTransfer::CQueueTransfer(CQueueTransferEvents& events, const CTextSource& texts, const std::string& agent,
                               const TransferOptions& options)
    : m_events(events), m_worker(*this, static_cast<CTransferDisplay*>(this), texts, agent, options)
{
}

EntryResult CQueueTransfer::Run(std::string url, const std::string& destination)
{
    EntryResult result;
    std::string launchText;
    const LaunchEnd launch = m_worker.RunHere(std::move(url), WideFromUtf8(destination), launchText);
    m_worker.CloseHandles();
    if (m_worker.AbortRequested()) {
        result.kind = ResultKind::Cancelled;
    } else if (launch != LaunchEnd::Started) {
        result.kind = ResultKind::File;
        result.text = launchText;
    } else if (m_failed) {
        result.kind = ResultKind::Network;
        result.text = m_errorText;
    } else {
        result.kind = ResultKind::Ok;
    }
    return result;
}

void CQueueTransfer::TransferFinished(bool failed, const std::string& errorText)
{
    m_failed = failed;
    m_errorText = errorText;
}
