#include "signed_facts.h"

#include "hex_text.h"

#include <algorithm>

SignedFactsCheck CompareSignedFacts(const SignedFacts& facts, std::string_view publishedName, std::uint64_t size,
                                    const Sha256Digest& sha256)
{
    if (facts.fileName != publishedName) {
        return SignedFactsCheck::NameDiffers;
    }
    if (facts.size != size) {
        return SignedFactsCheck::SizeDiffers;
    }
    if (facts.sha256 != sha256) {
        return SignedFactsCheck::HashDiffers;
    }
    return SignedFactsCheck::Match;
}

std::string PublishedNameOfUrl(std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    // The path starts after "scheme://authority"; a URL without "//" is taken as a path.
    const std::size_t authority = url.find("//");
    if (authority != std::string_view::npos) {
        const std::size_t pathStart = url.find('/', authority + 2);
        url = pathStart == std::string_view::npos ? std::string_view() : url.substr(pathStart);
    }
    const std::size_t lastSlash = url.rfind('/');
    const std::string_view segment = lastSlash == std::string_view::npos ? url : url.substr(lastSlash + 1);
    std::string name;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        unsigned char byte = 0;
        if (segment[i] == '%' && ReadHexBytes(segment.substr(i + 1, 2), HexCase::Either, &byte, 1)) {
            name += static_cast<char>(byte);
            i += 2;
        } else {
            name += segment[i];
        }
    }
    return name;
}

std::string SignatureUrlOf(std::string_view url)
{
    url = url.substr(0, url.find('#'));
    const std::size_t query = std::min(url.find('?'), url.size());
    std::string address(url.substr(0, query));
    address += ".sig";
    address += url.substr(query);
    return address;
}
