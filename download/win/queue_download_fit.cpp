// The queue's pop-up sized to its texts at start-up (text_fitted_dialog.h): its file line
// with the longest name, the status line's and the value labels' texts, and the fixed ones.
#include "queue_download_dlg.h"

#include "queue_refresh.h"
#include "string_ids.h"

void CQueueDownloadDlg::FitToTexts()
{
    const CControl* const controls[kDialogControls] = {&m_statusLabel,   &m_bannerLabel,     &m_progressBar,
                                                       &m_timeLeftCaption, &m_timeLeftLabel, &m_rateCaption,
                                                       &m_rateLabel,     &m_cancelButton};
    const std::size_t count = m_queue.Count();
    std::string longestName;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = m_queue.ShownName(i);
        longestName = name.size() > longestName.size() ? name : longestName;
    }
    FitControlsToTexts(controls, m_texts, std::string(),
                       {{kSourceLine, FormatFileLine(m_texts, count, count, longestName)},
                        {kStatusLine, m_texts.LoadText(IDS_GETTING_FILE_INFO)},
                        {kTimeLeftLabel, m_texts.LoadText(IDS_TIME_LEFT_LABEL)},
                        {kRateLabel, m_texts.LoadText(IDS_RATE_LABEL)},
                        {kCancelButton, m_texts.LoadText(IDS_CANCEL_BUTTON)}});
}
