// The `pack` command line: create, list and extract pack files; make a signing key and sign
// files.
#ifndef INSTALLHELPER_PACK_TOOL_H
#define INSTALLHELPER_PACK_TOOL_H

#include <cstdio>
#include <string>
#include <vector>

// Exit codes of the tool.
enum PackToolExit {
    kPackToolOk = 0,
    kPackToolFailed = 1,  // a refused member, a pack that is not well-formed, a failed read or write
    kPackToolUsage = 2,   // the command line itself is wrong
};

// Runs the command in `args` (without the program name). Listings and extraction lines go
// to `out`, messages to `err`; `errIsTerminal` allows the progress line on `err`.
int RunPackTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, bool errIsTerminal);

#endif
