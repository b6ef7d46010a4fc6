/*
 * Sorts a WSAStartup result: an error fails outright, a version other than the requested one fails
 * after cleanup.
 */
#include "socket_startup.h"

SocketStartupOutcome DecideSocketStartup(int startupResult, unsigned short grantedVersion)
{
    if (startupResult != 0) {
        return SocketStartupOutcome::Failed;
    }
    if (grantedVersion != kRequestedSocketVersion) {
        return SocketStartupOutcome::FailedAfterCleanup;
    }
    return SocketStartupOutcome::Ready;
}
