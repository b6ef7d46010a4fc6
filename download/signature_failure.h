// Which check of a signed download failed, and what its texts say: a short text for the box
// (never a hexadecimal string: a person cannot read one), and the error text that the call
// gives, the box's text with the details that tell the checks' values apart.
#ifndef INSTALLHELPER_SIGNATURE_FAILURE_H
#define INSTALLHELPER_SIGNATURE_FAILURE_H

#include "signature_file.h"
#include "text_source.h"

#include <cstdint>
#include <string>

// The failed check; its number is the code of the `signature` result kind (result_kind.h).
enum class SignatureProblem : std::uint32_t {
    None = 0,
    FileMissing = 1,    // the signature file's address answered 404
    Malformed = 2,      // it is no signature file (or longer than one can be)
    UnknownKey = 3,     // signed by a key the download was not given
    WrongSignature = 4, // the signature does not verify with the key it names
    NameDiffers = 5,    // a valid signature, for a file of another published name
    SizeDiffers = 6,    // ... of another size
    HashDiffers = 7,    // ... of other bytes
    Unsigned = 8,       // /authenticode: the file carries no Authenticode signature
    Altered = 9,        // ... it was changed after signing
    Refused = 10,       // ... the system refuses the signature (chain, time, policy)
    OtherSubject = 11,  // ... signed by someone the publisher rule does not name
};

// What the failed check found, as its texts name it.
struct SignatureVerdict {
    SignatureProblem problem = SignatureProblem::None;
    std::string signatureUrl;  // FileMissing, Malformed: the signature file's address
    std::string reason;        // Malformed: what the reader found wrong
    SignedFacts signedFacts;   // UnknownKey to HashDiffers: what the signature file says
    std::string publishedName; // NameDiffers: the name of the download's first URL
    std::uint64_t size = 0;    // SizeDiffers: the bytes that came
    Sha256Digest sha256{};     // HashDiffers: their SHA-256
    std::uint32_t code = 0;    // Unsigned, Altered, Refused: the system's answer
    std::string signer;        // OtherSubject: the signer's subject, as SUBJECT is written
    std::string expected;      // OtherSubject: SUBJECT as given
};

struct FailureTexts {
    std::string box;   // the box's text
    std::string error; // the call's error text: the box's text, then its details in brackets
};

FailureTexts SignatureFailureTexts(const SignatureVerdict& verdict, const CTextSource& texts);

#endif
