#include "signature_failure.h"

#include "hex_text.h"
#include "message_format.h"
#include "string_ids.h"

namespace {

std::string HexOf(const unsigned char* bytes, std::size_t count)
{
    return LowerHexText(bytes, count);
}

// The system's answer as its documentation writes it, "0x800B0100".
std::string CodeText(std::uint32_t code)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    std::string digits = HexOf(bytes, 4);
    for (char& c : digits) {
        c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return "0x" + digits;
}

// The box's text of the failed check.
std::string BoxText(const SignatureVerdict& verdict, const CTextSource& texts)
{
    using P = SignatureProblem;
    static const unsigned kBoxIds[] = {0,
                                       IDS_SIGNATURE_MISSING,
                                       IDS_SIGNATURE_MALFORMED,
                                       IDS_SIGNATURE_UNKNOWN_KEY,
                                       IDS_SIGNATURE_INVALID,
                                       IDS_SIGNED_NAME_DIFFERS,
                                       IDS_SIGNED_SIZE_DIFFERS,
                                       IDS_SIGNED_HASH_DIFFERS,
                                       IDS_AUTHENTICODE_UNSIGNED,
                                       IDS_AUTHENTICODE_ALTERED,
                                       IDS_AUTHENTICODE_REFUSED,
                                       IDS_AUTHENTICODE_OTHER_SUBJECT};
    const std::string pattern = texts.LoadText(kBoxIds[static_cast<std::uint32_t>(verdict.problem)]);
    switch (verdict.problem) {
    case P::FileMissing:
    case P::Malformed:
        return FormatMessageText(pattern, verdict.signatureUrl);
    case P::NameDiffers:
        return FormatMessageText(pattern, verdict.signedFacts.fileName, verdict.publishedName);
    case P::OtherSubject:
        return FormatMessageText(pattern, verdict.signer);
    default:
        return pattern;
    }
}

// What tells the values apart, for the error text only; empty where the box says it all.
std::string DetailsText(const SignatureVerdict& verdict, const CTextSource& texts)
{
    using P = SignatureProblem;
    const SignedFacts& facts = verdict.signedFacts;
    switch (verdict.problem) {
    case P::Malformed:
        return verdict.reason;
    case P::UnknownKey:
    case P::WrongSignature:
        return FormatMessageText(texts.LoadText(IDS_DETAILS_KEY), HexOf(facts.keyId.data(), facts.keyId.size()));
    case P::SizeDiffers:
        return FormatMessageText(texts.LoadText(IDS_DETAILS_SIZE), std::to_string(facts.size), std::to_string(verdict.size));
    case P::HashDiffers:
        return FormatMessageText(texts.LoadText(IDS_DETAILS_SHA256), HexOf(facts.sha256.data(), facts.sha256.size()),
                                 HexOf(verdict.sha256.data(), verdict.sha256.size()));
    case P::Unsigned:
    case P::Altered:
    case P::Refused:
        return FormatMessageText(texts.LoadText(IDS_DETAILS_CODE), CodeText(verdict.code));
    case P::OtherSubject:
        return FormatMessageText(texts.LoadText(IDS_DETAILS_PUBLISHER), verdict.expected);
    default:
        return std::string();
    }
}

} // namespace

FailureTexts SignatureFailureTexts(const SignatureVerdict& verdict, const CTextSource& texts)
{
    FailureTexts words;
    words.box = BoxText(verdict, texts);
    const std::string details = DetailsText(verdict, texts);
    words.error = details.empty() ? words.box : FormatMessageText(texts.LoadText(IDS_FAILURE_DETAILS), words.box, details);
    return words;
}
