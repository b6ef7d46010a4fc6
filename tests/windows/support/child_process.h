// Runs a program as a child process with its standard output read through a pipe, the way
// an installer's log window reads a helper's output, and with every window it creates
// logged from its very first instruction on.
#ifndef INSTALLHELPER_TESTS_CHILD_PROCESS_H
#define INSTALLHELPER_TESTS_CHILD_PROCESS_H

#include "wide_text.h"
#include "window_log.h"
#include "window_watch.h"

#include <functional>
#include <string>
#include <vector>

struct ChildBox : CapturedMessageBox {
    std::string outputBefore; // what the child had written to its output when the box showed
};

struct ChildRun {
    DWORD exitCode = 0;
    std::string output;              // standard output, as written
    std::vector<ChildBox> boxes;     // message boxes it showed, each answered OK
    std::vector<SeenWindow> windows; // every window it created, of any kind
};

struct ChildOptions {
    // Called every few milliseconds while the child runs, with its process id: for a test
    // that drives the child's windows as a person would.
    std::function<void(DWORD processId)> whileRunning;
    // Put at the end of the command line as it stands, unquoted (an NSIS installer wants
    // "/D=FOLDER" last and unquoted, blanks and all).
    std::wstring verbatimTail;
};

// Runs `program` (a file next to the test program, or a full path) with `arguments`, each
// quoted as a Windows command line needs; fails the current test when it cannot be
// started. The 8-bit form takes the arguments in the ANSI code page, as a program's own
// 8-bit command line would hold them; the wide form passes any character Windows allows.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments);
ChildRun RunChild(const std::string& program, const std::vector<std::wstring>& arguments,
                  const ChildOptions& options = ChildOptions());

// The folder that holds the test program, the DLL and the host, with a trailing backslash.
std::string TestProgramFolder();

#endif
