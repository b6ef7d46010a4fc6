// What a signature binds, compared with the file that came: its published name, its size
// and its SHA-256 (docs/signatures.md, "What the verifier compares"). The comparison runs
// after the signature itself has been verified, so that only facts the publisher signed are
// compared.
#ifndef INSTALLHELPER_SIGNED_FACTS_H
#define INSTALLHELPER_SIGNED_FACTS_H

#include "signature_file.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class SignedFactsCheck {
    Match,
    NameDiffers, // signed for a file of another name
    SizeDiffers, // signed for a file of another size
    HashDiffers, // same name and size, other bytes
};

// The facts against the file: `publishedName` (PublishedNameOfUrl of the download's first
// URL), the bytes written and their digest. Names are compared byte for byte.
SignedFactsCheck CompareSignedFacts(const SignedFacts& facts, std::string_view publishedName, std::uint64_t size,
                                    const Sha256Digest& sha256);

// The published name of the file a URL names: the last segment of its path, with the query
// and the fragment left off and every %XX decoded to its byte ("My%20Setup.exe" is
// "My Setup.exe"); a % not followed by two hexadecimal digits stays as it is. Empty when
// the path is empty or ends with '/'.
std::string PublishedNameOfUrl(std::string_view url);

// The address of a URL's own signature file (/sig=auto): ".sig" added to its path, so that
// the file the signer wrote beside it is found beside it on the server; a query stays after
// the path ("setup.exe?v=2" gives "setup.exe.sig?v=2"), a fragment goes (it is never sent).
std::string SignatureUrlOf(std::string_view url);

#endif
