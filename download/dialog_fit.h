// How the "File Download" dialog grows to fit its texts: the template's places of the
// controls (in pixels, as the dialog manager made them) and the widths that the texts of
// each need in the dialog's font give the places to use. Nothing shrinks and nothing moves
// while every text fits, so a dialog whose texts fit looks exactly as its template; a
// longer fixed label widens itself and moves the value column right, and the dialog widens
// (up to a limit) for what still does not fit. Heights and rows stay as they are.
#ifndef INSTALLHELPER_DIALOG_FIT_H
#define INSTALLHELPER_DIALOG_FIT_H

#include "text_source.h"

#include <array>
#include <string>

// The controls whose widths the texts decide. The status line, the source line and the bar
// span the dialog; each value label stands right of its fixed label and reaches the right
// margin; Cancel stands at the right margin.
enum DialogControl {
    kStatusLine,
    kSourceLine,
    kProgressBar,
    kTimeLeftLabel,
    kTimeLeftValue,
    kRateLabel,
    kRateValue,
    kCancelButton,
    kDialogControls
};

struct FitRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int Right() const { return left + width; }
};

struct DialogPlaces {
    int clientWidth = 0;
    std::array<FitRect, kDialogControls> controls;
};

// For each control, the width in pixels that its longest text needs (0 for the bar; for
// Cancel its text with the room a push button keeps around it).
using DialogTextWidths = std::array<int, kDialogControls>;

// The places for texts of these widths. The right margin and the least gap between a fixed
// label and its value are the template's own; the client area grows to at most
// maxClientWidth (never below the template's), and what is wider than that is cut.
DialogPlaces FitDialogToTexts(const DialogPlaces& base, const DialogTextWidths& widths, int maxClientWidth);

// The texts that the status line and the two value labels can show in the words of `texts`,
// with the numbers of a sizeable download (dialog_fit.cpp); host: the URL's host, the
// argument of the name statuses. Each goes to shown(control, text), the widest of each
// control deciding its width. The other controls' texts are fixed, and the dialog knows them.
void ForEachShownText(const CTextSource& texts, const std::string& host,
                      void (*shown)(void* context, DialogControl control, const std::string& text), void* context);

#endif
