// Time bounds for rows whose call may hang on a fault. A call that does not return inside
// the DLL cannot be abandoned within the process: a row that finds its call still running
// after the hang cap reports what it saw and ends the whole test process, failed, so that
// a regression fails instead of holding the run for ever. Each row also prints its figures
// ("[ FIGURES  ]" lines) for the record.
#ifndef INSTALLHELPER_TESTS_STUCK_CALL_H
#define INSTALLHELPER_TESTS_STUCK_CALL_H

#include <chrono>
#include <functional>
#include <string>

using Clock = std::chrono::steady_clock;

// How long a row waits for a call that should end by itself: 20 s, or
// IH_TEST_HANG_CAP_SECONDS.
std::chrono::milliseconds HangCap();

long long MsSince(Clock::time_point start);

// Polls until the condition holds; false when `cap` passes first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds cap);

// One line of figures for the current test.
void PrintFigures(const std::string& figures);

// Prints `what` as the row's figures, fails the test and ends the process.
[[noreturn]] void EndStuckProcess(const std::string& what);

#endif
