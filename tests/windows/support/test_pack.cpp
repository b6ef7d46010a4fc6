/*
 * Builds pack bytes in memory and converts line ends for comparison with captured output.
 */
#include "test_pack.h"

std::string BuildPack(const std::vector<Member>& members)
{
    std::string header = std::to_string(members.size());
    header.resize(120, ' ');
    std::string pack = header;
    std::string data;
    for (const Member& member : members) {
        std::string slot = member.name;
        slot.resize(100, ' ');
        // For a 5-byte member, "5" stands at offset 100 and blanks run to 120; a longer name was
        // cut at 100.
        slot += std::to_string(member.bytes.size());
        slot.resize(120, ' ');
        pack += slot;
        data += member.bytes;
    }
    return pack + data;
}

std::string Crlf(const std::string& text)
{
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}
