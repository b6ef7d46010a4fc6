// Packs laid out by hand for the Windows tests, and the line ends of what the DLL prints.
#ifndef INSTALLHELPER_TESTS_TEST_PACK_H
#define INSTALLHELPER_TESTS_TEST_PACK_H

#include <string>
#include <vector>

struct Member {
    std::string name; // the 8-bit name as stored
    std::string bytes;
};

// A pack laid out by hand, blank padded: the 120-byte header with the count, one 120-byte
// slot per member (name at 0, size at 100), then the data.
std::string BuildPack(const std::vector<Member>& members);

// The DLL prints through the C run-time's standard output, which is in text mode: each
// line end reaches the pipe as CR LF.
std::string Crlf(const std::string& text);

#endif
