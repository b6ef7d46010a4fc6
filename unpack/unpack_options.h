// The extended unpack's options, read from the call's option text by the table in
// unpack_options.cpp (the one the DLL ships and the native tests read).
#ifndef INSTALLHELPER_UNPACK_OPTIONS_H
#define INSTALLHELPER_UNPACK_OPTIONS_H

#include "call_options.h"

#include <string>
#include <vector>

struct UnpackOptions {
    bool silent = false;        // /silent: no "Setup" box
    bool createFolders = false; // /folders: a member's folders below the prefix are made
    std::string title;          // /title=TEXT: the "Setup" box's caption
    std::string textsPath;      // /texts=FILE: the translation table
    bool noBox = false;         // /nobox: no "Setup" box either, the lines as usual
};

// The problem says whether the words stop the call; `options` keep their defaults for
// what was not given. The words are one option each: the plugin's stack words, or the
// words of an extended call's option text (SplitOptionText).
OptionProblem ReadUnpackOptions(const std::vector<std::string>& words, UnpackOptions& options);

#endif
