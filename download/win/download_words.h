// What a download shows and sends besides its progress, when its caller chooses: the texts
// (a translation table over the string table), the setup author's names for the captions
// and the source, and the agent name. The plain calls choose nothing and show the dialog
// exactly as its template and the string table have it.
#ifndef INSTALLHELPER_DOWNLOAD_WORDS_H
#define INSTALLHELPER_DOWNLOAD_WORDS_H

#include "text_source.h"

#include <string>

struct DownloadWords {
    // The texts of the dialog and its boxes; null: the module's string table, and the
    // template's own caption and labels.
    const CTextSource* texts = nullptr;
    // The caption of the dialog until the first percent, and of its boxes; empty: the
    // texts' dialog caption, and the application title on the boxes.
    std::string title;
    // What the source line ("Downloading %1 from %2", the URL's host for %2) and the
    // percent caption name; empty: the vendor's components from the vendor's address.
    std::string source;
    // The name the HTTP session goes by; empty: the application title.
    std::string agent;
    // Whether a failure shows the dialog's error box; without it the failure is only the
    // call's text, and the author's own box follows.
    bool errorBox = true;
};

#endif
