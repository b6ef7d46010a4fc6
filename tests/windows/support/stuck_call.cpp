/*
 * Polls conditions against a deadline on the steady clock, so a change of the system time cannot
 * shorten or stretch a wait. When a call outlasts its bound, EndStuckProcess records the failure
 * and does not return.
 */
#include "stuck_call.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

std::chrono::milliseconds HangCap()
{
    const char* text = std::getenv("IH_TEST_HANG_CAP_SECONDS");
    // Unset, non-numeric, zero and negative values give the 20 s default; "45" gives 45000 ms.
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(seconds > 0 ? seconds * 1000 : 20000);
}

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds cap)
{
    const Clock::time_point deadline = Clock::now() + cap;
    while (!condition()) {
        // Tested after the condition, so even a cap of 0 checks it once.
        if (Clock::now() > deadline) {
            return false;
        }
        ::Sleep(5);
    }
    return true;
}

void PrintFigures(const std::string& figures)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::cout << "[ FIGURES  ] " << (test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "")
              << ": " << figures << std::endl;
}

void EndStuckProcess(const std::string& what)
{
    PrintFigures(what);
    ADD_FAILURE() << what << "; ending the test process, since the call cannot be abandoned";
    // TerminateProcess flushes no run-time buffers, so unflushed output would be lost.
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
    for (;;) {
        ::Sleep(1000);
    }
}
