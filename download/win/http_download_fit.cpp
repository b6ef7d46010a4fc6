// The download dialog sized to its texts at start-up (text_fitted_dialog.h).
#include "http_download_dlg.h"

#include "string_ids.h"

void CHttpDownloadDlg::FitToTexts()
{
    const CControl* const controls[kDialogControls] = {&m_statusLabel,   &m_bannerLabel,     &m_progressBar,
                                                       &m_timeLeftCaption, &m_timeLeftLabel, &m_rateCaption,
                                                       &m_rateLabel,     &m_cancelButton};
    // The source line is filled in as the worker starts, with this text; the fixed texts are
    // the template's, or the author's in their place.
    FitControlsToTexts(controls, m_texts, UrlHost(),
                       {{kSourceLine, SourceLineText()},
                        {kTimeLeftLabel, m_texts.LoadText(IDS_TIME_LEFT_LABEL)},
                        {kRateLabel, m_texts.LoadText(IDS_RATE_LABEL)},
                        {kCancelButton, m_texts.LoadText(IDS_CANCEL_BUTTON)}});
}
