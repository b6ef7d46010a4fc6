// The download dialog sized to its texts at start-up: each text is measured in the font the
// dialog was given (the template's, as the system supplies it), and the places that
// dialog_fit.h decides are applied. A dialog whose texts fit keeps the template's places.
#include "http_download_dlg.h"

#include "dialog_fit.h"
#include "string_ids.h"

#include <algorithm>

namespace {

// The room a push button keeps on each side of its text, in dialog units: its frame and
// the focus rectangle inside it.
constexpr int kButtonTextRoom = 4;

} // namespace

void CHttpDownloadDlg::FitToTexts()
{
    const CControl* const controls[kDialogControls] = {&m_statusLabel,   &m_bannerLabel,     &m_progressBar,
                                                       &m_timeLeftCaption, &m_timeLeftLabel, &m_rateCaption,
                                                       &m_rateLabel,     &m_cancelButton};
    ShownTexts shown = LongestShownTexts(m_texts, UrlHost());
    // The source line is filled in as the worker starts, with this text; the fixed texts
    // are the template's, or the author's in their place.
    shown[kSourceLine].push_back(SourceLineText());
    shown[kTimeLeftLabel].push_back(m_texts.LoadText(IDS_TIME_LEFT_LABEL));
    shown[kRateLabel].push_back(m_texts.LoadText(IDS_RATE_LABEL));
    shown[kCancelButton].push_back(m_texts.LoadText(IDS_CANCEL_BUTTON));
    std::string all;
    for (const std::vector<std::string>& texts : shown) {
        for (const std::string& text : texts) {
            all += text;
        }
    }
    UseFontThatShows(all);

    DialogPlaces base;
    base.clientWidth = ClientWidth();
    DialogTextWidths widths = {};
    for (int i = 0; i < kDialogControls; ++i) {
        const RECT place = controls[i]->Place();
        base.controls[i] = FitRect{place.left, place.top, place.right - place.left, place.bottom - place.top};
        for (const std::string& text : shown[i]) {
            widths[i] = std::max(widths[i], controls[i]->TextWidth(text));
        }
    }
    RECT room = {0, 0, kButtonTextRoom, 0};
    ::MapDialogRect(Window(), &room);
    widths[kCancelButton] += 2 * room.right;

    const DialogPlaces fit = FitDialogToTexts(base, widths, WidestClientWidth());
    if (fit == base) {
        return;
    }
    SetClientWidth(fit.clientWidth);
    for (int i = 0; i < kDialogControls; ++i) {
        const FitRect& place = fit.controls[i];
        controls[i]->MoveTo(RECT{place.left, place.top, place.Right(), place.top + place.height});
    }
}
