#include "silent_download.h"

#include <utility>

CSilentDownload::CSilentDownload(const CWinApp& app, const TransferOptions& options, const DownloadWords& words)
    : m_resourceTexts(app.ResourceInstance()),
      m_worker(*this, nullptr, words.texts != nullptr ? *words.texts : m_resourceTexts,
               words.agent.empty() ? app.Title() : words.agent, options)
{
}

int CSilentDownload::Run(std::string url, const std::wstring& destPath)
{
    if (m_worker.RunHere(std::move(url), destPath, m_outcomeText).ending != Ending::Completed) {
        return 1;
    }
    m_worker.CloseHandles();
    return m_failed ? 1 : 0;
}

// The worker's last call, on the calling thread.
void CSilentDownload::TransferFinished(bool failed, const std::string& errorText)
{
    m_failed = failed;
    m_outcomeText = failed ? errorText : std::string();
}
