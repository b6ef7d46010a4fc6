#include "silent_download.h"

#include "decimal_number.h"
#include "message_format.h"
#include "string_ids.h"
#include "url_split.h"

#include <cstdio>

CSilentDownload::CSilentDownload(const CWinApp& app, const TransferOptions& options)
    : m_texts(app.ResourceInstance()), m_worker(*this, m_texts, app.Title(), options)
{
}

int CSilentDownload::Run(std::string url, const std::wstring& destPath)
{
    UrlParts parts;
    if (!SplitDownloadUrl(url, parts)) {
        m_outcomeText = m_texts.LoadText(IDS_BAD_URL);
        return 1;
    }
    m_worker.SetTarget(url, parts);
    if (!m_worker.CreateOutputFile(destPath)) {
        m_outcomeText = FormatMessageText(m_texts.LoadText(IDS_FILE_OPEN_ERROR), DecimalText(::GetLastError()));
        return 1;
    }
    if (!m_worker.Start()) {
        m_outcomeText = FormatMessageText(m_texts.LoadText(IDS_DOWNLOAD_ERROR), DecimalText(::GetLastError()));
        return 1;
    }
    m_worker.WaitForEnd();
    m_worker.CloseHandles();
    return m_failed ? 1 : 0;
}

// On the worker's thread, as its last call; read once the thread has ended.
void CSilentDownload::TransferFinished(bool failed, const std::string& errorText)
{
    m_failed = failed;
    m_outcomeText = failed ? errorText : std::string();
}
