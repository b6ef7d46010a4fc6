// The decision of the DLL's start-up after WSAStartup: kept apart from the call so that
// it can be checked with any result and granted version.
#ifndef INSTALLHELPER_SOCKET_STARTUP_H
#define INSTALLHELPER_SOCKET_STARTUP_H

// Windows Sockets 1.1 as WSAStartup encodes it: major version in the low byte.
constexpr unsigned short kRequestedSocketVersion = 0x0101;

enum class SocketStartupOutcome {
    Ready,              // sockets started with exactly version 1.1
    Failed,             // WSAStartup failed: nothing to undo
    FailedAfterCleanup, // started with another version: WSACleanup, then fail
};

SocketStartupOutcome DecideSocketStartup(int startupResult, unsigned short grantedVersion);

#endif
