// What the NSIS installer tests read of a finished installer run: its log and its windows.
#ifndef INSTALLHELPER_TESTS_INSTALLER_RUN_H
#define INSTALLHELPER_TESTS_INSTALLER_RUN_H

#include "window_log.h"

#include <string>
#include <vector>

// The lines of a log an installer wrote, as UTF-8: UTF-16 with a byte order mark (a Unicode
// installer's FileWriteUTF16LE), else 8-bit as written.
std::vector<std::string> LogLines(const std::wstring& path);

// What an NSIS installer makes of its own in a silent run: COM's hidden window of the
// thread apartment (its start-up initialises OLE). An installer with an empty section, run
// with /S, makes exactly this one and nothing else.
bool IsTheHostsOwnHiddenWindow(const SeenWindow& seen);

#endif
