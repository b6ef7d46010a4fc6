// The check of a downloaded file against its signature file (docs/signatures.md), with the
// publisher keys the installer holds. The format and the comparisons are portable
// (signature_file.h, signed_facts.h); the key ids and the signature itself are the system's
// cryptography (CNG): SHA-256 and ECDSA P-256, no code of our own.
//
// One verifier serves a whole download: its keys are imported once, and every mirror's
// file is checked against the same keys and the same published name.
#ifndef INSTALLHELPER_SIGNATURE_VERIFIER_H
#define INSTALLHELPER_SIGNATURE_VERIFIER_H

#include "ecdsa_p256.h"
#include "signature_file.h"
#include "signed_facts.h"

#include <cstdint>
#include <string>
#include <string_view>

// A failed check's number is its SignatureProblem's (signature_failure.h), so that the
// download's check takes it as it is.
enum class SignatureCheck {
    Valid = 0,          // by an allowed key, over this very file
    Malformed = 2,      // not a signature file: `problem` says why
    UnknownKey = 3,     // by a key that is not one of those added: `signedFacts.keyId`
    WrongSignature = 4, // by an allowed key's id, but the signature does not verify
    NameDiffers = 5,    // a valid signature of a file of another name: `signedFacts.fileName`
    SizeDiffers = 6,    // ... of another size: `signedFacts.size`
    HashDiffers = 7,    // ... of other bytes: `signedFacts.sha256`
    CannotCheck = 100,  // the system could not hash: nothing was verified
};

struct SignatureCheckResult {
    SignatureCheck outcome = SignatureCheck::CannotCheck;
    std::string problem;     // Malformed
    SignedFacts signedFacts; // all but Malformed: what the signature file says
};

class CSignatureVerifier {
public:
    // Up to this many keys, as /key= may be given: a key and the ones it is rolled over to.
    static constexpr std::size_t kMaxKeys = 8;

    // Adds a publisher's key, X || Y. False when the system refuses it (no ECDSA P-256 or
    // SHA-256 here, or, on Windows but not on Wine 8, a point that is not on the curve) and
    // when kMaxKeys are there already.
    bool AddKey(const PublicKeyBytes& key);
    std::size_t KeyCount() const { return m_keyCount; }

    // Checks in this order, stopping at the first that fails: the signature file is
    // well-formed, its key is one of those added, its signature over the canonical text is
    // valid by that key, and what it signed is `publishedName` (PublishedNameOfUrl of the
    // download's first URL), `size` bytes with the digest `sha256`. The file's facts are
    // compared only once the signature holds, so that a mismatch means "not the file the
    // publisher signed".
    // The outcome, with what the reader found wrong and what the file says written into
    // `problem` and `signedFacts` (the result's fields, or the caller's own).
    SignatureCheck Check(std::string_view signatureFile, std::string_view publishedName, std::uint64_t size,
                         const Sha256Digest& sha256, std::string& problem, SignedFacts& signedFacts) const;
    SignatureCheckResult Check(std::string_view signatureFile, std::string_view publishedName, std::uint64_t size,
                               const Sha256Digest& sha256) const
    {
        SignatureCheckResult result;
        result.outcome = Check(signatureFile, publishedName, size, sha256, result.problem, result.signedFacts);
        return result;
    }

private:
    bool SignatureHolds(const SignatureFile& file, bool& hashed) const;
    SignatureCheck SignatureOutcome(const SignatureFile& file, std::string_view publishedName, std::uint64_t size,
                                    const Sha256Digest& sha256) const;

    KeyId m_ids[kMaxKeys]{};                  // the ids the signature file may name
    CEcdsaP256PublicKey m_publicKeys[kMaxKeys]; // the key of each id
    std::size_t m_keyCount = 0;
};

// The id of a key, the first 8 bytes of SHA-256(X || Y); false when the system cannot hash.
bool KeyIdOf(const PublicKeyBytes& key, KeyId& id);

#endif
