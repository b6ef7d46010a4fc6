// The pieces of a download that is tried again after its connection broke: how long to wait
// before the next try, whether the part already on disk may be continued, the request
// fields that ask for the rest, and whether the answer really is the rest of the same file.
#ifndef INSTALLHELPER_RESUME_REQUEST_H
#define INSTALLHELPER_RESUME_REQUEST_H

#include <cstdint>
#include <string>

// The wait before try number `retry` (1 for the first retry): 1, 2, 4, 8 ... seconds, at
// most 30.
unsigned RetryDelaySeconds(int retry);

// The validator a range request may be made conditional on (If-Range): a strong entity tag
// as the server sent it, else a Last-Modified date that is strong; empty when there is
// neither (a weak tag is never one), or when a value is nothing a request field can carry.
// Parts of a file combine only under the same strong validator: a date is one only when it
// is at least a minute before the response's own Date (`date`), since a file changed twice
// within its date's second would carry one date for two versions; without a Date the
// date is weak.
std::string ResumeValidator(const std::string& entityTag, const std::string& lastModified, const std::string& date);

// Whether a Last-Modified date is a strong validator: both dates are HTTP dates
// ("Sun, 06 Nov 1994 08:49:37 GMT"; the older forms are not taken) and lastModified is at
// least 60 seconds earlier than date.
bool IsStrongDate(const std::string& lastModified, const std::string& date);

// Whether a 206's own validator is the one its request's If-Range sent: the same strong
// entity tag for a tag, the same Last-Modified for a date. A part without one, or with
// another, may be another version's bytes.
bool IsSameVersion(const std::string& validator, const std::string& partEntityTag, const std::string& partLastModified);

// Whether the server said that it serves no ranges of this file ("Accept-Ranges: none").
bool RangesRefused(const std::string& acceptRanges);

// The fields that ask for the bytes from `offset` on, of the same version of the file only,
// each line ended by CR LF.
std::string RangeRequestFields(std::uint64_t offset, const std::string& validator);

// A Content-Range field's value: "bytes FIRST-LAST/TOTAL", "bytes FIRST-LAST/*" (a total
// the server does not know) or, in a 416 answer, "bytes */TOTAL".
struct ContentRange {
    bool satisfied = false;  // FIRST-LAST given (FIRST <= LAST)
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool totalKnown = false; // TOTAL given (and past LAST)
    std::uint64_t total = 0;
};

// False for any other text: another unit, a sign, a blank inside, a number past 64 bits,
// a range that ends at or past its total, "bytes */*". Blanks at either end do not count.
bool ReadContentRange(const std::string& value, ContentRange& range);

// Whether a 206 response's Content-Range ("bytes FIRST-LAST/TOTAL") is the rest of the file
// from `offset` on, with the total size the first response announced.
bool IsRestOfFile(const std::string& contentRange, std::uint64_t offset, std::uint64_t total);

#endif
