// What a download shows and sends besides its progress: whose defaults it has, the texts (a
// translation table over the string table), the setup author's names for the captions and
// the source, and the agent name. Every text is UTF-8.
//
// The plain calls choose nothing and show the dialog exactly as its template and the string
// table have it: the vendor's components from the vendor's address, the application title
// on the boxes and as the agent. The extended calls and the plugin have the author's
// defaults, which name no vendor: "File Download", "N% of FILE Completed" and "Downloading
// FILE from HOST", FILE being the destination's file name and HOST the URL's, and boxes
// captioned as the dialog.
#ifndef INSTALLHELPER_DOWNLOAD_WORDS_H
#define INSTALLHELPER_DOWNLOAD_WORDS_H

#include "text_source.h"

#include <string>

struct DownloadWords {
    // The author's defaults (the extended calls, the plugin) instead of the plain calls'.
    bool authorsDefaults = false;
    // The texts of the dialog and its boxes; null: the module's string table.
    const CTextSource* texts = nullptr;
    // The caption of the dialog until the first percent, and of its boxes; empty: the
    // texts' dialog caption.
    std::string title;
    // What the source line ("Downloading %1 from %2", the URL's host for %2) and the
    // percent caption name; empty: the products below, else the destination's file name.
    std::string source;
    // The product an author's table names (dialog.source_product, dialog.caption_product)
    // for the source line and the caption when no source is given; empty: none.
    std::string sourceProduct;
    std::string captionProduct;
    // The name the HTTP session goes by; empty: the application title.
    std::string agent;
    // Whether a failure shows the dialog's error box; without it the failure is only the
    // call's text, and the author's own box follows.
    bool errorBox = true;
};

#endif
