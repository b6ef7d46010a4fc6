// A download dialog that fits its texts at start-up: each text it will show is measured in
// the font it was given (the template's, or the system's dialog font where that one lacks a
// glyph), and the places that dialog_fit.h decides are applied. A dialog whose texts fit
// keeps the template's places. The single download's dialog and the queue's pop-up share it.
#ifndef INSTALLHELPER_TEXT_FITTED_DIALOG_H
#define INSTALLHELPER_TEXT_FITTED_DIALOG_H

#include "dialog.h"
#include "dialog_fit.h"
#include "text_source.h"
#include "window_controls.h"

#include <initializer_list>
#include <string>
#include <utility>

class CTextFittedDialog : public CDialog {
protected:
    using CDialog::CDialog;

    // controls: the dialog's, in DialogControl order. The texts measured: those that
    // ForEachShownText gives for `texts` and `host`, and the fixed ones of the controls.
    void FitControlsToTexts(const CControl* const (&controls)[kDialogControls], const CTextSource& texts,
                            const std::string& host,
                            std::initializer_list<std::pair<DialogControl, std::string>> fixedTexts);
    // The template's two fixed labels have no ids of their own (-1, 0xFFFF in a template):
    // they are its first and second such control, in template order, which is also the
    // order of the dialog's children.
    void AttachFixedLabels(CStatic& timeLeftCaption, CStatic& rateCaption);
};

#endif
