// Pack files laid out by hand for the Windows unpack tests, and the line ends the DLL's
// text-mode standard output produces.
#ifndef INSTALLHELPER_TESTS_TEST_PACK_H
#define INSTALLHELPER_TESTS_TEST_PACK_H

#include <string>
#include <vector>

struct PackMember {
    std::string name;
    std::string bytes;
};

// Blank padded: the 120-byte header with the count, one 120-byte slot per member (name
// at 0, size at 100), then the members' bytes.
std::string BuildPack(const std::vector<PackMember>& members);

// `text` with each LF as CR LF, as the C run-time's text-mode standard output writes it.
std::string Crlf(const std::string& text);

#endif
