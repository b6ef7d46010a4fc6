// The signature file of a download (docs/signatures.md): six lines "name value", the
// format, the file's published name, its size, its SHA-256, the signing key's id and the
// ECDSA P-256 signature over the canonical text of the five lines before it.
//
//     format installhelper-signature-1
//     file setup.exe
//     size 1048576
//     sha256 <64 lower-case hex digits>
//     key <16 lower-case hex digits>
//     signature <128 lower-case hex digits: r then s>
//
// A signature file comes from the network: the reader takes at most kSignatureFileMaxBytes,
// accepts exactly one spelling of every value, and says what is wrong. It checks no
// signature (that is the system's cryptography, on the Windows side) and compares no
// value with the downloaded file (signed_facts.h); it only says whether the key is one of
// those allowed. The signers (the pack tool) build their files with the same functions.
#ifndef INSTALLHELPER_SIGNATURE_FILE_H
#define INSTALLHELPER_SIGNATURE_FILE_H

#include "hex_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t kSignatureFileMaxBytes = 4096;
constexpr std::size_t kSignedNameMaxBytes = 255;
constexpr std::uint64_t kSignedSizeMax = 9223372036854775807u; // 2^63 - 1

using Sha256Digest = std::array<unsigned char, 32>;
using KeyId = std::array<unsigned char, 8>;            // the first 8 bytes of SHA-256(X || Y)
using PublicKeyBytes = std::array<unsigned char, 64>;  // X then Y, 32 bytes each, big-endian
using SignatureBytes = std::array<unsigned char, 64>;  // r then s, 32 bytes each, big-endian

// What the publisher signed.
struct SignedFacts {
    std::string fileName; // UTF-8, as published (see PublishedNameProblem)
    std::uint64_t size = 0;
    Sha256Digest sha256{};
    KeyId keyId{};
};

enum class SignatureFileStatus {
    Valid,      // well-formed, by one of the allowed keys
    Malformed,  // not a signature file of this format: `problem` says why
    UnknownKey, // well-formed, by a key that is not allowed: `facts.keyId` is the key's id
};

struct SignatureFile {
    SignatureFileStatus status = SignatureFileStatus::Malformed;
    std::string problem;     // Malformed: "line N: ..." or what is wrong with the whole
    SignedFacts facts;       // Valid, UnknownKey
    std::string signedText;  // Valid, UnknownKey: the canonical text the signature covers
    SignatureBytes signature{}; // Valid, UnknownKey
};

// Reads a signature file; `allowedKeys` are the ids of the `allowedCount` keys the caller
// trusts.
SignatureFile ParseSignatureFile(std::string_view bytes, const KeyId* allowedKeys, std::size_t allowedCount);

inline SignatureFile ParseSignatureFile(std::string_view bytes, const std::vector<KeyId>& allowedKeys)
{
    return ParseSignatureFile(bytes, allowedKeys.data(), allowedKeys.size());
}

// The canonical text of the facts: the five lines before the signature, each ended by LF.
// This is what a signer hashes and signs and what the reader gives as `signedText`.
std::string CanonicalSignedText(const SignedFacts& facts);

// The whole signature file as a signer writes it: the canonical text, then the signature
// line, ended by LF. Inline: only the signers write one, and the DLL carries none of it.
inline std::string SignatureFileText(const SignedFacts& facts, const SignatureBytes& signature)
{
    return CanonicalSignedText(facts) + "signature " + LowerHexText(signature.data(), signature.size()) + '\n';
}

// What keeps `name` from being the published name of a signed file, or null when nothing
// does: it must be 1 to 255 bytes of UTF-8, with no control character (C0, DEL, C1), no '/'
// or '\', not "." or "..", and no space at either end.
const char* PublishedNameProblem(std::string_view name);

#endif
