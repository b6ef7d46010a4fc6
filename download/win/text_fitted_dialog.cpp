#include "text_fitted_dialog.h"

namespace {

// The room a push button keeps on each side of its text, in dialog units: its frame and
// the focus rectangle inside it.
constexpr int kButtonTextRoom = 4;

// What the measuring needs while the texts come: the controls, the widths so far, and all
// the texts run together for the font check.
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

void CTextFittedDialog::FitControlsToTexts(const CControl* const (&controls)[kDialogControls],
                                           const CTextSource& texts, const std::string& host,
                                           std::initializer_list<std::pair<DialogControl, std::string>> fixedTexts)
{
    // Measured again when the font that draws them changes.
    Measuring measuring{controls, {}, std::string()};
    const auto measureAll = [&] {
        measuring.widths = {};
        ForEachShownText(texts, host, Measure, &measuring);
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
    // Where every text fits, these are the template's own places.
    SetClientWidth(fit.clientWidth);
    for (int i = 0; i < kDialogControls; ++i) {
        const FitRect& place = fit.controls[i];
        controls[i]->MoveTo(RECT{place.left, place.top, place.Right(), place.top + place.height});
    }
}

void CTextFittedDialog::AttachFixedLabels(CStatic& timeLeftCaption, CStatic& rateCaption)
{
    CStatic* const fixedLabels[] = {&timeLeftCaption, &rateCaption};
    std::size_t next = 0;
    for (HWND child = ::GetWindow(Window(), GW_CHILD); child != nullptr && next < 2;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (static_cast<WORD>(::GetDlgCtrlID(child)) == 0xFFFF) {
            fixedLabels[next++]->Attach(child);
        }
    }
}
