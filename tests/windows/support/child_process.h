// Runs a program of the test folder as a child process with its standard output read
// through a pipe, the way an installer's log window reads a helper's output.
#ifndef INSTALLHELPER_TESTS_CHILD_PROCESS_H
#define INSTALLHELPER_TESTS_CHILD_PROCESS_H

#include "window_watch.h"

#include <string>
#include <vector>

struct ChildBox : CapturedMessageBox {
    std::string outputBefore; // what the child had written to its output when the box showed
};

struct ChildRun {
    DWORD exitCode = 0;
    std::string output;          // standard output, as written
    std::vector<ChildBox> boxes; // message boxes it showed, each answered OK
};

// Quotes one argument for a Windows command line.
std::string QuoteArgument(const std::string& argument);

// Runs `program` (a file next to the test program) with `arguments`; fails the current
// test when it cannot be started.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments);

// The folder that holds the test program, the DLL and the host, with a trailing backslash.
std::string TestProgramFolder();

#endif
