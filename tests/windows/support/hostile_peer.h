// Peers that stall, trickle or never answer, for the rows that stop a download by Cancel,
// by WM_QUIT or by the silence limit. The server side of one row is held for the row's
// life; its gate is never opened: the server's stop releases whatever still waits.
// winsock2.h (through the server) must come before windows.h.
#ifndef INSTALLHELPER_TESTS_HOSTILE_PEER_H
#define INSTALLHELPER_TESTS_HOSTILE_PEER_H

#include "http_test_server.h"
#include "download_run.h"

#include <cstddef>
#include <memory>
#include <string>

// 1,000,000 bytes announced, 200,000 sent, then silence on an open connection.
inline constexpr std::size_t kAnnounced = 1000000;
inline constexpr std::size_t kSentBeforeStall = 200000;
inline constexpr unsigned long long kWholeBlocksBeforeStall = kSentBeforeStall / 1024 * 1024;

enum class Peer {
    StalledBody,           // the body stops after 200,000 of 1,000,000 bytes
    SilentAfterAccept,     // reads the request, answers nothing
    HeadHalfSent,          // a part of the status line, then nothing
    HeadTrickle,           // the response head one byte a second
    BodyTrickle,           // the head at once, the body one byte a second
    ConnectNeverCompletes, // the TCP connect is never answered
};

class CPeer {
public:
    explicit CPeer(Peer peer);

    std::string Url() const;
    bool ConnectHangs() const;

    // The moment the peer falls silent (or starts its trickle), as the test can see it:
    // the request has arrived, the bytes before a stall are on disk, or the DLL is
    // connecting (it says so in the dialog; without one, the call has started).
    bool SilenceBegun(const CDownloadRun& run, const std::string& dest, bool dialog) const;

private:
    Peer m_peer;
    CGate m_gate;
    CHttpTestServer m_server;
    std::unique_ptr<CUnansweredPort> m_unanswered;
};

#endif
