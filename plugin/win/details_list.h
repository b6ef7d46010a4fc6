// Unpack's lines in the installer's details list, as DetailPrint shows a text: a GUI
// installer has no console to read the standard output from. Each completed line is added
// at the end of the list on the instfiles page and scrolled into view, and becomes the
// status line above it; SetDetailsPrint's choice holds for both.
#ifndef INSTALLHELPER_DETAILS_LIST_H
#define INSTALLHELPER_DETAILS_LIST_H

#include "unpack_line_sink.h"

#include <windows.h>

#include <string>

class CDetailsListSink : public CUnpackLineSink {
public:
    // installer: the installer's window, none in .onInit or a silent install; without it,
    // or while no instfiles page shows, the lines go nowhere. detailsPrint: the installer's
    // SetDetailsPrint flags (exec_flags->status_update). The lines come in UTF-8 and are
    // shown whole, whatever the installer's character set and code page.
    CDetailsListSink(HWND installer, int detailsPrint);

    void BeginLine(const std::string& text) override;
    void EndLine(const std::string& text) override;

private:
    HWND m_list = nullptr;   // the details list, when the lines go there
    HWND m_status = nullptr; // the status line, when the lines go there
    std::string m_line;      // the line begun so far
};

#endif
