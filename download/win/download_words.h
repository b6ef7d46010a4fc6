// What a download shows and sends that its call resolved from the options: the texts (a
// translation table over the string table), the product an older table names, and the agent
// name. Every text is UTF-8. The author's title and source, and whether a failure shows a
// box, are the options' own (download_options.h).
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
    // The texts of the dialog and its boxes; null: the module's string table.
    const CTextSource* texts = nullptr;
    // The product an author's table names (dialog.source_product, dialog.caption_product)
    // for the source line and the caption when no source is given; empty: none.
    std::string sourceProduct;
    std::string captionProduct;
    // The name the HTTP session goes by.
    std::string agent;
};

#endif
