// How long a response's body is, decided from its header fields as HTTP/1.1 frames a
// message: a Transfer-Encoding overrides any Content-Length, and a Content-Length must be a
// plain decimal number (identical values, repeated or as a list, count as one). Anything
// else is not a length a download can be judged complete by: the response is invalid. And
// once the client has ended the body, whether it is the whole of what was framed.
#ifndef INSTALLHELPER_RESPONSE_FRAMING_H
#define INSTALLHELPER_RESPONSE_FRAMING_H

#include <cstdint>
#include <string>
#include <vector>

struct BodyFraming {
    enum Kind {
        Invalid,     // a Content-Length that is no plain number within 64 bits, or two different ones
        UntilEnd,    // no usable length: the body ends where the connection ends
        Announced,   // exactly `length` bytes
        Chunked,     // in chunks, up to the last chunk (a chunk of size 0)
    } kind = UntilEnd;
    std::uint64_t length = 0;
};

// contentLengths: the value of every Content-Length field of the response, in order;
// transferCodings: the value of every Transfer-Encoding field. The body is in chunks when
// the last coding named is "chunked" (in any case); another last coding leaves it to the
// connection's end.
BodyFraming DecideBodyFraming(const std::vector<std::string>& contentLengths,
                              const std::vector<std::string>& transferCodings);

// The status code of a response head's status line "HTTP/1.n ddd", followed by a blank or
// the end of the line, where ddd is a status (100 to 599); 0 for any other first line: a
// status of two or four digits is no status, and the answer no HTTP answer.
unsigned StatusLineCode(const std::string& head);

// Whether a response head, as the client hands it over (status line and fields, each line
// ended by CR LF), came from an HTTP/1.x server: a status line as above and, for HTTP/1.0,
// at least one header field. The client answers a response that had no status line at all
// (a text file, another protocol's greeting) as "HTTP/1.0 200 OK" with no fields, which
// cannot be told from a real one; no real server of today sends a 200 with not a single
// field.
bool IsHttp1ResponseHead(const std::string& head);

// Whether the client's response head is that of a connection that closed before it sent
// anything at all: no status line, no field, nothing but line breaks. Such a try broke, as
// one cut in its body does.
bool IsNoResponseAtAll(const std::string& head);

// What the client showed of the end of a body in chunks. The clients decode the chunks
// themselves, and a connection that ends inside the body ends their reads as the last
// chunk does (docs/winhttp-notes.md); what tells the two apart is whether the client met
// the connection's end on the way.
enum class ChunkedEnd {
    LastChunk,     // the client found the end in the stream: the connection stays usable
    ConnectionEnd, // the client met the end of the connection first: the body was cut
    Unknown,       // nothing tells (the connection was to close after the answer anyway)
};

// The end as a client shows it that keeps a connection after a body only when it found the
// body's last chunk: persistent, the client held the connection as one to keep (read once
// the head was in); closeComplete, the request's close has run to its end; closed, the
// client closed the connection after the head (during the body or at the request's close).
ChunkedEnd ChunkedEndFromConnection(bool persistent, bool closeComplete, bool closed);

// What the download holds when the client has ended a body.
struct BodyEnd {
    BodyFraming::Kind framing = BodyFraming::UntilEnd;
    std::uint64_t announced = 0; // Announced: the bytes the file is to have
    std::uint64_t received = 0;  // the bytes it has
    ChunkedEnd chunked = ChunkedEnd::Unknown;
};

// Whether the body is the whole of what the answer framed: all of an announced length; for
// chunks, a body that the connection did not cut; a body to the connection's end always.
// Anything else is a broken transfer.
bool IsWholeBody(const BodyEnd& end);

#endif
