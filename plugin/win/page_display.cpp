#include "page_display.h"

#include "progress_text.h"
#include "queue_refresh.h"
#include "string_ids.h"

#include <commctrl.h>

#include <vector>

CQueuePageDisplay::CQueuePageDisplay(const InstFilesPage& page, const CTextSource& texts) : m_texts(texts)
{
    m_bar.Attach(page.bar);
    m_status.Attach(page.status);
    PBRANGE range = {};
    // PBM_GETRANGE's range structure is the calling process's own memory: the bar is a
    // window of this process.
    ::SendMessageW(page.bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    m_oldLow = range.iLow;
    m_oldHigh = range.iHigh;
    m_oldPosition = ::SendMessageW(page.bar, PBM_GETPOS, 0, 0);
    const int length = ::GetWindowTextLengthW(page.status);
    std::vector<wchar_t> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    ::GetWindowTextW(page.status, text.data(), static_cast<int>(text.size()));
    m_oldStatus = text.data();
    m_bar.SetRange(kQueueBarTop);
    m_bar.SetPos(0);
}

CQueuePageDisplay::~CQueuePageDisplay()
{
    ::SendMessageW(m_bar.Window(), PBM_SETRANGE32, static_cast<WPARAM>(m_oldLow), m_oldHigh);
    ::SendMessageW(m_bar.Window(), PBM_SETPOS, static_cast<WPARAM>(m_oldPosition), 0);
    ::SetWindowTextW(m_status.Window(), m_oldStatus.c_str());
}

void CQueuePageDisplay::ShowSizing()
{
    if (m_fileLine.empty()) {
        ShowStatus(m_texts.LoadText(IDS_GETTING_FILE_INFO));
    }
}

void CQueuePageDisplay::SetBarPosition(std::uint16_t position)
{
    m_bar.SetPos(position);
}

void CQueuePageDisplay::ShowPercentCaption(int)
{
    // The page has no caption of its own; the bar shows the percentage.
}

void CQueuePageDisplay::ShowFileLine(std::size_t number, std::size_t count, const std::string& name)
{
    m_fileLine = FormatFileLine(m_texts, number, count, name);
    ShowPageStatus();
}

void CQueuePageDisplay::ShowTransferRate(double rate)
{
    m_rate = FormatRateText(m_texts, rate);
    ShowPageStatus();
}

void CQueuePageDisplay::ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesDone, std::uint64_t bytesTotal)
{
    m_figures = FormatTimeLeftText(m_texts, secondsLeft, bytesDone, bytesTotal);
    ShowPageStatus();
}

void CQueuePageDisplay::ShowCopied(std::uint64_t bytesDone)
{
    m_figures = FormatCopiedText(m_texts, bytesDone);
    ShowPageStatus();
}

void CQueuePageDisplay::ShowPageStatus()
{
    if (!m_fileLine.empty()) {
        ShowStatus(FormatPageStatus(m_texts, m_fileLine, m_figures, m_rate));
    }
}

void CQueuePageDisplay::ShowStatus(const std::string& text)
{
    if (text != m_shown) {
        m_shown = text;
        m_status.SetText(text);
    }
}
