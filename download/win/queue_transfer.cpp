#include "queue_transfer.h"

#include "result_kind.h"
#include "text_encoding.h"

#include <utility>

DownloadOptions QueueTransferOptions(const DownloadOptions& queue, const DownloadOptions& file)
{
    DownloadOptions options = queue;
    options.extended = true;
    options.noBox = true;
    options.sha256 = file.sha256;
    options.mirrors = file.mirrors;
    options.headers = file.headers;
    options.headerLines = file.headerLines;
    options.signature = file.signature;
    return options;
}

CQueueTransfer::CQueueTransfer(CQueueTransferEvents& events, const CTextSource& texts, const std::string& agent,
                               DownloadOptions options, const SharedSessions& sessions)
    : m_events(events), m_options(std::move(options)),
      m_worker(*this, static_cast<CTransferDisplay*>(this), texts, agent, m_options, &sessions)
{
}

EntryResult CQueueTransfer::Run(std::string url, const std::string& destination)
{
    std::string launchText;
    const Outcome launch = m_worker.RunHere(std::move(url), WideFromUtf8(destination), launchText);
    m_worker.CloseHandles();
    CallOutcome outcome = m_outcome;
    if (launch.ending != Ending::Completed) {
        outcome = CallOutcome{launch, launchText, {}};
    } else if (m_worker.AbortRequested()) {
        outcome = CallOutcome{CancelledOutcome(), {}, {}};
    }
    EntryResult result;
    result.kind = ResultKindOf(outcome);
    result.code = outcome.ending == Ending::Failed ? outcome.code : 0;
    result.text = outcome.ending == Ending::Failed ? outcome.text : std::string();
    return result;
}
