// One unpack for any of the unpack exports and the plugin's command.
#ifndef INSTALLHELPER_UNPACK_CALL_H
#define INSTALLHELPER_UNPACK_CALL_H

#include "unpack_core.h"
#include "unpack_line_sink.h"

#include "win_app.h"

#include <windows.h>

#include <string>

struct UnpackCall {
    // Paths in UTF-16: the 8-bit exports convert theirs once, from the 8-bit file
    // functions' code page, so every path means what it meant to fopen.
    std::wstring packPath;
    std::wstring firstPrefix;
    std::wstring otherPrefix;
    // The code page of the lines: FileApiCodePage() for the 8-bit exports, CP_ACP for the
    // wide ones.
    UINT lineCodePage = CP_ACP;
    bool multipaths = false;  // UnpackMultipaths' lines and its "Setup" box
    bool silent = false;      // no "Setup" box even so
    bool createFolders = false;
    // The extended calls: the pack opened for reading only, and the lines (and the box) in
    // their one form (unpack_lines.h).
    bool extended = false;
    HWND owner = nullptr;     // the "Setup" box's owner; none for the exports
    // The author's words for the "Setup" box (UTF-8); empty: the fixed ones.
    std::wstring textsPath;   // the translation table
    std::string title;        // the box's caption
    // Where the lines go as well as to the standard output (the plugin's details list);
    // none: the standard output only. Borrowed for the call.
    CUnpackLineSink* moreLines = nullptr;
};

// The paths of an 8-bit export's call, from the 8-bit file functions' code page.
UnpackCall AnsiUnpackCall(const char* packPath, const char* firstPrefix, const char* otherPrefix);

// What became of the unpack, its lines on the standard output in the texts of app's
// module, or the author's words (the table, the title). Throws nothing: a failure inside is
// a pack not opened. When the translation table stops the call before it begins, the report
// says the pack was not opened and stopText (UTF-8) says which line of the table stopped it.
UnpackReport RunUnpackCall(const CWinApp& app, const UnpackCall& call, std::string& stopText);
// The same for a call without a table (the plain exports and their wide twins).
UnpackReport RunUnpackCall(const CWinApp& app, const UnpackCall& call);

#endif
