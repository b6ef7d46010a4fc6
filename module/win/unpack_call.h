// One unpack for any of the unpack exports and the plugin's command.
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
    HWND owner = nullptr;     // the "Setup" box's owner; none for the exports
};

// What became of the unpack. Throws nothing: a failure inside is a pack not opened.
UnpackReport RunUnpackCall(const UnpackCall& call);

#endif
