// What the DLL's start-up makes of WSAStartup's answer.
#include "socket_startup.h"

#include <gtest/gtest.h>

namespace {

struct StartupCase {
    int result;
    unsigned short granted;
    SocketStartupOutcome expected;
};

TEST(SocketStartupTest, OnlyVersionOneOneExactlyIsAccepted)
{
    const StartupCase cases[] = {
        {0, 0x0101, SocketStartupOutcome::Ready},
        {0, 0x0202, SocketStartupOutcome::FailedAfterCleanup}, // 2.2 granted: clean up, refuse
        {0, 0x0001, SocketStartupOutcome::FailedAfterCleanup}, // 1.0
        {0, 0x0100, SocketStartupOutcome::FailedAfterCleanup}, // 0.1: bytes the wrong way round
        {10091, 0x0101, SocketStartupOutcome::Failed},         // WSASYSNOTREADY: nothing to undo
        {10092, 0x0000, SocketStartupOutcome::Failed},         // WSAVERNOTSUPPORTED
        {-1, 0x0101, SocketStartupOutcome::Failed},
    };
    for (const StartupCase& c : cases) {
        EXPECT_EQ(DecideSocketStartup(c.result, c.granted), c.expected)
            << "result " << c.result << ", granted 0x" << std::hex << c.granted;
    }
}

} // namespace
