// Download /page: one file shown inside the installer's InstFiles page instead of the
// pop-up, as a download queue of that one file is shown (queue_showing.h): the page's bar
// and status line, the installer's own Cancel. Its words, checks, texts and result are
// Download's; only the display differs. Where there is no page to show it in (.onInit,
// another page, /S, /silent), /page changes nothing and the download shows as it would
// without it.
#ifndef INSTALLHELPER_PAGE_DOWNLOAD_H
#define INSTALLHELPER_PAGE_DOWNLOAD_H

#include "command_words.h"
#include "instfiles_page.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <string>
#include <vector>

// Takes every "/page" out of the option words; true when there was one.
bool TakePageWord(std::vector<std::wstring>& options);

// Whether Download's words, without /page, show in the page: found there, with the page.
bool ShowsInPage(const std::vector<std::wstring>& options, HWND parent, const extra_parameters* extra,
                 InstFilesPage& page);

// The download of Download's words inside the page, to its end: "OK", "Cancelled" or the
// failure's text (UTF-8), after the box that the pop-up would have shown (none with
// /nobox); with /return=kind its word pair.
std::string RunDownloadInPage(const CommandWords& words, const InstFilesPage& page);

#endif
