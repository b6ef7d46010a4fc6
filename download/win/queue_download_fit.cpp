// The queue's pop-up sized to its texts at start-up, as the single download's dialog is
// (http_download_fit.cpp): its file lines with the longest name, the status line's and the
// value labels' texts, and the fixed ones.
#include "queue_download_dlg.h"

#include "dialog_fit.h"
#include "queue_refresh.h"
#include "string_ids.h"

#include <utility>

namespace {

// The room a push button keeps on each side of its text, in dialog units.
constexpr int kButtonTextRoom = 4;

struct Measuring {
    const CControl* const* controls;
    DialogTextWidths widths;
    std::string all;
};

void Measure(void* context, DialogControl control, const std::string& text)
{
    Measuring& measuring = *static_cast<Measuring*>(context);
    measuring.all += text;
    const int width = measuring.controls[control]->TextWidth(text);
    measuring.widths[control] = width > measuring.widths[control] ? width : measuring.widths[control];
}

} // namespace

void CQueueDownloadDlg::FitToTexts()
{
    const CControl* const controls[kDialogControls] = {&m_statusLabel,   &m_bannerLabel,     &m_progressBar,
                                                       &m_timeLeftCaption, &m_timeLeftLabel, &m_rateCaption,
                                                       &m_rateLabel,     &m_cancelButton};
    const std::size_t count = m_queue.Count();
    std::string longestName;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = m_queue.ShownName(i);
        if (name.size() > longestName.size()) {
            longestName = name;
        }
    }
    const std::pair<DialogControl, std::string> fixedTexts[] = {
        {kSourceLine, FormatFileLine(m_texts, count, count, longestName)},
        {kStatusLine, m_texts.LoadText(IDS_GETTING_FILE_INFO)},
        {kTimeLeftLabel, m_texts.LoadText(IDS_TIME_LEFT_LABEL)},
        {kRateLabel, m_texts.LoadText(IDS_RATE_LABEL)},
        {kCancelButton, m_texts.LoadText(IDS_CANCEL_BUTTON)}};
    Measuring measuring{controls, {}, std::string()};
    const auto measureAll = [&] {
        measuring.widths = {};
        ForEachShownText(m_texts, std::string(), Measure, &measuring);
        for (const auto& fixed : fixedTexts) {
            Measure(&measuring, fixed.first, fixed.second);
        }
    };
    measureAll();
    if (UseFontThatShows(measuring.all)) {
        measureAll();
    }
    RECT room = {0, 0, kButtonTextRoom, 0};
    ::MapDialogRect(Window(), &room);
    measuring.widths[kCancelButton] += 2 * room.right;

    DialogPlaces base;
    base.clientWidth = ClientWidth();
    for (int i = 0; i < kDialogControls; ++i) {
        const RECT place = controls[i]->Place();
        base.controls[i] = FitRect{place.left, place.top, place.right - place.left, place.bottom - place.top};
    }
    const DialogPlaces fit = FitDialogToTexts(base, measuring.widths, WidestClientWidth());
    SetClientWidth(fit.clientWidth);
    for (int i = 0; i < kDialogControls; ++i) {
        const FitRect& place = fit.controls[i];
        controls[i]->MoveTo(RECT{place.left, place.top, place.Right(), place.top + place.height});
    }
}
