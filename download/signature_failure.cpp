#include "signature_failure.h"

#include "hex_text.h"
#include "message_format.h"
#include "string_ids.h"

namespace {

// The system's answer as its documentation writes it, "0x800B0100".
std::string CodeText(std::uint32_t code)
{
    char text[] = "0x00000000";
    for (std::size_t i = 9; i > 1; --i, code >>= 4) {
        text[i] = "0123456789ABCDEF"[code & 15];
    }
    return text;
}

// The texts of each check, in SignatureProblem's order: the box's, and the details' (0 for
// none, or the signature file reader's own words).
struct ProblemTexts {
    unsigned box;
    unsigned details;
};
const ProblemTexts kProblemTexts[] = {
    {0, 0},
    {IDS_SIGNATURE_MISSING, 0},
    {IDS_SIGNATURE_MALFORMED, 0},
    {IDS_SIGNATURE_UNKNOWN_KEY, IDS_DETAILS_KEY},
    {IDS_SIGNATURE_INVALID, IDS_DETAILS_KEY},
    {IDS_SIGNED_NAME_DIFFERS, 0},
    {IDS_SIGNED_SIZE_DIFFERS, IDS_DETAILS_SIZE},
    {IDS_SIGNED_HASH_DIFFERS, IDS_DETAILS_SHA256},
    {IDS_AUTHENTICODE_UNSIGNED, IDS_DETAILS_CODE},
    {IDS_AUTHENTICODE_ALTERED, IDS_DETAILS_CODE},
    {IDS_AUTHENTICODE_REFUSED, IDS_DETAILS_CODE},
    {IDS_AUTHENTICODE_OTHER_SUBJECT, IDS_DETAILS_PUBLISHER},
};

// What fills the placeholders of the box's text (box) and of the details (details): the
// verdict's own texts, or one made into `made`.
void FillWords(const SignatureVerdict& verdict, const std::string* (&box)[2], const std::string* (&details)[2],
               std::string (&made)[2])
{
    using P = SignatureProblem;
    const SignedFacts& facts = verdict.signedFacts;
    switch (verdict.problem) {
    case P::FileMissing:
        box[0] = &verdict.signatureUrl;
        break;
    case P::Malformed:
        box[0] = &verdict.signatureUrl;
        details[0] = &verdict.reason;
        break;
    case P::UnknownKey:
    case P::WrongSignature:
        made[0] = LowerHexText(facts.keyId.data(), facts.keyId.size());
        break;
    case P::NameDiffers:
        box[0] = &facts.fileName;
        box[1] = &verdict.publishedName;
        break;
    case P::SizeDiffers:
        made[0] = std::to_string(facts.size);
        made[1] = std::to_string(verdict.size);
        break;
    case P::HashDiffers:
        made[0] = LowerHexText(facts.sha256.data(), facts.sha256.size());
        made[1] = LowerHexText(verdict.sha256.data(), verdict.sha256.size());
        break;
    case P::OtherSubject:
        box[0] = &verdict.signer;
        details[0] = &verdict.expected;
        break;
    default:
        made[0] = CodeText(verdict.code);
        break;
    }
}

} // namespace

FailureTexts SignatureFailureTexts(const SignatureVerdict& verdict, const CTextSource& texts)
{
    const ProblemTexts& ids = kProblemTexts[static_cast<std::uint32_t>(verdict.problem)];
    std::string made[2];
    const std::string* box[2] = {&made[1], &made[1]};
    const std::string* details[2] = {&made[0], &made[1]};
    FillWords(verdict, box, details, made);
    FailureTexts words;
    words.box = FormatMessageText(texts.LoadText(ids.box), *box[0], *box[1]);
    // The reader's own words are the details of a malformed file (none of a missing one).
    if (ids.details != 0) {
        made[0] = FormatMessageText(texts.LoadText(ids.details), *details[0], *details[1]);
        details[0] = &made[0];
    }
    words.error = details[0]->empty() ? words.box
                                      : FormatMessageText(texts.LoadText(IDS_FAILURE_DETAILS), words.box, *details[0]);
    return words;
}
