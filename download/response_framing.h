// How long a response's body is, decided from its header fields as HTTP/1.1 frames a
// message: a Transfer-Encoding overrides any Content-Length, and a Content-Length must be a
// plain decimal number (identical values, repeated or as a list, count as one). Anything
// else is not a length a download can be judged complete by: the response is invalid.
#ifndef INSTALLHELPER_RESPONSE_FRAMING_H
#define INSTALLHELPER_RESPONSE_FRAMING_H

#include <cstdint>
#include <string>
#include <vector>

struct BodyFraming {
    enum Kind {
        Invalid,     // a Content-Length that is no plain number within 64 bits, or two different ones
        UntilEnd,    // no usable length: the body ends where the transfer coding or the connection says
        Announced,   // exactly `length` bytes
    } kind = UntilEnd;
    std::uint64_t length = 0;
};

// contentLengths: the value of every Content-Length field of the response, in order.
BodyFraming DecideBodyFraming(const std::vector<std::string>& contentLengths, bool hasTransferEncoding);

// Whether a response head, as the client hands it over (status line and fields, each line
// ended by CR LF), came from an HTTP/1.x server: a status line "HTTP/1.n ddd ..." and, for
// HTTP/1.0, at least one header field. The client answers a response that had no status
// line at all (a text file, another protocol's greeting) as "HTTP/1.0 200 OK" with no
// fields, which cannot be told from a real one; no real server of today sends a 200 with
// not a single field.
bool IsHttp1ResponseHead(const std::string& head);

// Whether the client's response head is that of a connection that closed before it sent
// anything at all: no status line, no field, nothing but line breaks. Such a try broke, as
// one cut in its body does.
bool IsNoResponseAtAll(const std::string& head);

#endif
