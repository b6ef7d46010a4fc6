// How a queue learns each file's size before the first body, so that its total and its
// disk check are known in advance: from nothing at all for a file that is there already,
// from /size=BYTES, from a HEAD, and from a GET of the first byte for a server that will
// not answer HEAD with a length. A size is taken only from a field that frames it exactly:
// a Content-Length as the download itself reads one (response_framing.h), a Content-Range
// total as a resumed download reads one (resume_request.h).
//
// Sizing never fails a file. A size that cannot be learnt is unknown; the transfer then
// runs as a single download does and meets whatever failure there is itself (with its
// retries, mirrors and texts).
#ifndef INSTALLHELPER_QUEUE_SIZE_H
#define INSTALLHELPER_QUEUE_SIZE_H

#include <cstdint>
#include <string>
#include <vector>

// Where a file's size comes from, before any request.
enum class SizingStart {
    AlreadyThere, // /sha256 and a destination that holds that file: Done, no request at all
    Given,        // /size=BYTES: no request
    AskHead,      // a HEAD of the file's URL
};

// The file there with its hash wins over /size (the file needs nothing); the hash is read
// only for a file with a /sha256 whose destination exists.
SizingStart StartSizing(bool thereWithItsHash, bool sizeGiven);

// The head of an answer to a sizing request, after the redirects the download would follow.
struct SizeAnswer {
    unsigned status = 0;                      // 0: no answer (no connection, a broken one, silence)
    std::vector<std::string> contentLengths;  // each Content-Length field's value
    std::vector<std::string> transferCodings; // each Transfer-Encoding field's value
    std::string contentRange;                 // the Content-Range field's value, if any
};

struct SizeVerdict {
    enum Kind {
        Known,    // `size` is the whole file's
        AskRange, // ask again: a GET with SizeRangeField
        Unknown,  // no more questions: the file's size is learnt from its transfer
    } kind = Unknown;
    std::uint64_t size = 0;
};

// The answer to HEAD:
// - 200 with a Content-Length that frames a body (no Transfer-Encoding, a plain number)
//   other than 0: Known. A HEAD's 0 is no size: servers that make their body as they send
//   it answer HEAD with 0 or nothing.
// - 200 without a usable length, and every refusal (404, 405, 501 of a server without
//   HEAD, 403 of an address signed for GET only, 400, 500 of one that mishandles it):
//   AskRange.
// - 401 and 407 (credentials are the transfer's to ask for), a redirect that the download
//   would not follow, and no answer: Unknown.
SizeVerdict JudgeHeadAnswer(const SizeAnswer& answer);

// The request field of the second question: the first byte alone.
std::string SizeRangeField();

// The answer to that GET (never AskRange):
// - 206 with "Content-Range: bytes 0-LAST/TOTAL": Known, TOTAL.
// - 200 (a server that ignores ranges) with a Content-Length that frames the body: Known,
//   0 included. (Its body is the whole file: the request is abandoned, not read.)
// - 416 with "Content-Range: bytes */0": Known, 0 (an empty file has no first byte).
// - Anything else, "bytes 0-0/*" included: Unknown.
SizeVerdict JudgeRangeAnswer(const SizeAnswer& answer);

#endif
