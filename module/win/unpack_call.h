// One unpack for any of the unpack exports.
#ifndef INSTALLHELPER_UNPACK_CALL_H
#define INSTALLHELPER_UNPACK_CALL_H

#include "unpack_core.h"

#include <windows.h>

#include <string>

struct UnpackCall {
    // Paths as text in pathCodePage: the 8-bit file functions' code page for the 8-bit
    // exports, CP_UTF8 for the wide ones.
    std::string packPath;
    std::string firstPrefix;
    std::string otherPrefix;
    UINT pathCodePage = CP_ACP;
    bool multipaths = false;  // UnpackMultipaths' lines and its "Setup" box
    bool silent = false;      // no "Setup" box even so
    bool createFolders = false;
    // The author's words for the "Setup" box (8-bit, ANSI); empty: the fixed ones.
    std::wstring textsPath;   // the translation table
    std::string title;        // the box's caption
};

// What became of the unpack. Throws nothing: a failure inside is a pack not opened.
UnpackReport RunUnpackCall(const UnpackCall& call);
// The same; when the translation table stops the call before it begins, the report says
// the pack was not opened and stopText says which line of the table stopped it.
UnpackReport RunUnpackCall(const UnpackCall& call, std::string& stopText);

#endif
