#include "silent_download.h"

#include <utility>

CSilentDownload::CSilentDownload(const CWinApp& app, const DownloadOptions& options, const DownloadWords& words)
    : m_resourceTexts(app.ResourceInstance()),
      m_worker(*this, nullptr, words.texts != nullptr ? *words.texts : m_resourceTexts, words.agent, options)
{
}

CallOutcome CSilentDownload::Run(std::string url, const std::wstring& destPath)
{
    std::string text;
    const Outcome launch = m_worker.RunHere(std::move(url), destPath, text);
    if (launch.ending != Ending::Completed) {
        return CallOutcome{launch, text};
    }
    m_worker.CloseHandles();
    return m_outcome;
}

// The worker's last call, on the calling thread.
void CSilentDownload::TransferFinished(const CallOutcome& outcome)
{
    m_outcome = outcome;
}
