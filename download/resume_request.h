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
// as the server sent it, else the Last-Modified date; empty when the response had neither
// (a weak tag cannot be used), or when a value is nothing a request field can carry.
std::string ResumeValidator(const std::string& entityTag, const std::string& lastModified);

// Whether the server said that it serves no ranges of this file ("Accept-Ranges: none").
bool RangesRefused(const std::string& acceptRanges);

// The fields that ask for the bytes from `offset` on, of the same version of the file only,
// each line ended by CR LF.
std::string RangeRequestFields(std::uint64_t offset, const std::string& validator);

// Whether a 206 response's Content-Range ("bytes FIRST-LAST/TOTAL") is the rest of the file
// from `offset` on, with the total size the first response announced.
bool IsRestOfFile(const std::string& contentRange, std::uint64_t offset, std::uint64_t total);

#endif
