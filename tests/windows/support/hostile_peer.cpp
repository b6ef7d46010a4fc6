// winsock2.h (through the server) must come before windows.h.
#include "hostile_peer.h"

#include "scratch_folder.h"

CPeer::CPeer(Peer peer) : m_peer(peer)
{
    switch (peer) {
    case Peer::StalledBody:
        // The gate stays shut, so the handler holds the connection open after the first 200,000
        // bytes.
        m_server.On("/file", ServeInTwoParts(PatternBody(kAnnounced), kSentBeforeStall, m_gate));
        break;
    case Peer::SilentAfterAccept:
        m_server.On("/file", ServeWhenOpen(PatternBody(100), m_gate));
        break;
    case Peer::HeadHalfSent:
        m_server.On("/file", [this](CHttpExchange& exchange) {
            exchange.Send("HTTP/1.1 200 O");
            exchange.Wait(m_gate);
            exchange.CloseAfter();
        });
        break;
    case Peer::HeadTrickle:
        m_server.On("/file", ServeTrickled(ResponseWithLength(PatternBody(100)), 0, 1000));
        break;
    case Peer::BodyTrickle: {
        const std::string response = ResponseWithLength(PatternBody(200));
        // The response is its head plus 200 body bytes, so size() - 200 is the length of the head.
        // The head goes out at once, and the body then takes about 200 seconds.
        m_server.On("/file", ServeTrickled(response, response.size() - 200, 1000));
        break;
    }
    case Peer::ConnectNeverCompletes:
        m_unanswered = std::make_unique<CUnansweredPort>();
        break;
    }
}

std::string CPeer::Url() const
{
    return m_unanswered ? m_unanswered->Url("/file") : m_server.Url("/file");
}

bool CPeer::ConnectHangs() const
{
    // The other peers do accept connections, so there is nothing to probe for them and the answer
    // is true.
    return !m_unanswered || m_unanswered->ConnectHangs(500);
}

bool CPeer::SilenceBegun(const CDownloadRun& run, const std::string& dest, bool dialog) const
{
    switch (m_peer) {
    // Waits for 199,680 bytes, which are 195 whole blocks of 1024. The remaining 320 bytes fill no
    // block and may not be on disk yet.
    case Peer::StalledBody:
        // The extended calls write beside the destination.
        return LargestFileBeside(dest) >= kWholeBlocksBeforeStall;
    case Peer::ConnectNeverCompletes:
        return !dialog || run.Saw(kStatusLine, "Connecting to 127.0.0.1");
    default:
        return !m_server.Requests().empty();
    }
}
