// What the system's internet clients report at the end of a body in chunks, whole or cut:
// the answers the scripted server sends, and what one client's read loop saw of them. The
// rows (body_end_probe_wininet.cpp, body_end_probe_winhttp.cpp) print these figures and
// check the facts that the transports' end-of-body check rests on (docs/winhttp-notes.md).
// winsock2.h (through the server) must come before windows.h.
#ifndef INSTALLHELPER_TESTS_BODY_END_PROBE_H
#define INSTALLHELPER_TESTS_BODY_END_PROBE_H

#include "http_test_server.h"

#include <ostream>
#include <string>
#include <vector>

// How an answer's chunks end.
enum class Ends {
    Whole,                 // with the last chunk and the empty line after it
    Cut,                   // with no last chunk
    CutAfterLastChunkLine, // "0" CR LF, and no empty line after it
};

// One answer in chunks: the head, a first chunk of 4,000 bytes, then the rest.
struct ChunkedShape {
    const char* name;
    std::string afterFirstChunk; // the bytes after "fa0" CR LF, 4,000 bytes, CR LF
    Ends ends;
    bool closes;                 // the server closes after them (else it keeps the connection)
    std::size_t bodyBytes;       // the body bytes the server sent in all
    std::string fields = "";     // more header fields, each ended by CR LF
    bool pauses = false;         // 200 ms between the first chunk and the rest

    // The answer asks for its connection to be kept (HTTP/1.1 and no Connection field).
    bool Persistent() const { return fields.empty(); }
};

inline void PrintTo(const ChunkedShape& shape, std::ostream* out)
{
    *out << shape.name;
}

inline const std::string& ProbeBody()
{
    static const std::string body = PatternBody(5000);
    return body;
}

inline std::vector<ChunkedShape> ChunkedShapes()
{
    const std::string rest = ProbeBody().substr(4000);
    const std::string whole = "3e8\r\n" + rest + "\r\n0\r\n\r\n";
    const std::string inside = "7d0\r\n" + rest; // announces 2,000 bytes, sends 1,000
    const char close[] = "Connection: close\r\n";
    return {
        {"WholeKeptOpen", whole, Ends::Whole, false, 5000},
        {"WholeThenClose", whole, Ends::Whole, true, 5000},
        {"WholeAfterAPause", whole, Ends::Whole, false, 5000, "", true},
        {"CutInsideAChunk", inside, Ends::Cut, true, 5000},
        {"CutInsideAChunkAfterAPause", inside, Ends::Cut, true, 5000, "", true},
        {"CutOnAChunkBoundary", "", Ends::Cut, true, 4000},
        {"CutOnAChunkBoundaryAfterAPause", "", Ends::Cut, true, 4000, "", true},
        {"CutInsideASizeLine", "3", Ends::Cut, true, 4000},
        {"CutAfterTheLastChunkLine", "3e8\r\n" + rest + "\r\n0\r\n", Ends::CutAfterLastChunkLine, true, 5000},
        {"WholeWithCloseField", whole, Ends::Whole, true, 5000, close},
        {"WholeWithCloseFieldAfterAPause", whole, Ends::Whole, true, 5000, close, true},
        {"CutInsideAChunkWithCloseField", inside, Ends::Cut, true, 5000, close},
        {"CutOnAChunkBoundaryWithCloseField", "", Ends::Cut, true, 4000, close},
    };
}

inline HttpHandler ServeShape(const ChunkedShape& shape)
{
    const std::string first = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + shape.fields + "\r\nfa0\r\n" +
                              ProbeBody().substr(0, 4000) + "\r\n";
    const ChunkedShape copy = shape;
    return [first, copy](CHttpExchange& exchange) {
        if (copy.pauses) {
            exchange.Send(first);
            ::Sleep(200);
            exchange.Send(copy.afterFirstChunk);
        } else {
            exchange.Send(first + copy.afterFirstChunk);
        }
        if (copy.closes) {
            exchange.CloseAfter();
        }
    };
}

// What a client's read loop saw.
struct ReadEnd {
    std::size_t bytes = 0;         // body bytes handed over
    bool failed = false;           // a read failed ...
    unsigned long error = 0;       // ... with this code
    bool connectionClosed = false; // the client closed the connection after the head (WinINet)
    bool receivedNothing = false;  // a receive of 0 bytes after the head (WinHTTP)
    std::string statuses;          // the callback statuses after the head, in hex, in order;
                                   // "|end|" where the body ended, "|closed|" after the request's close
    std::string more;              // what other calls answered
};

inline std::string Figures(const ReadEnd& end)
{
    return std::to_string(end.bytes) + " bytes, " +
           (end.failed ? "failed with " + std::to_string(end.error) : std::string("ended normally")) +
           "; statuses after the head: " + end.statuses + "; " + end.more;
}

#endif
