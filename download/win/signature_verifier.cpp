#include "signature_verifier.h"

#include "sha256.h"

#include <cstring>
#include <utility>

namespace {

bool Sha256Of(std::string_view bytes, unsigned char (&digest)[32])
{
    CSha256 hash;
    return hash.Restart() && hash.Add(bytes.data(), static_cast<DWORD>(bytes.size())) && hash.FinishDigest(digest);
}

} // namespace

bool KeyIdOf(const PublicKeyBytes& key, KeyId& id)
{
    unsigned char digest[32];
    if (!Sha256Of(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), digest)) {
        return false;
    }
    std::memcpy(id.data(), digest, id.size());
    return true;
}

bool CSignatureVerifier::AddKey(const PublicKeyBytes& key)
{
    if (m_keyCount == kMaxKeys) {
        return false;
    }
    if (!KeyIdOf(key, m_ids[m_keyCount]) || !m_publicKeys[m_keyCount].Import(key.data())) {
        return false;
    }
    ++m_keyCount;
    return true;
}

bool CSignatureVerifier::SignatureHolds(const SignatureFile& file, bool& hashed) const
{
    unsigned char digest[32];
    hashed = Sha256Of(file.signedText, digest);
    if (!hashed) {
        return false;
    }
    // Ids are short: two keys may share one, so each key of the id is tried.
    for (std::size_t i = 0; i < m_keyCount; ++i) {
        if (m_ids[i] == file.facts.keyId && m_publicKeys[i].Verify(digest, file.signature.data())) {
            return true;
        }
    }
    return false;
}

SignatureCheck CSignatureVerifier::SignatureOutcome(const SignatureFile& file, std::string_view publishedName,
                                                  std::uint64_t size, const Sha256Digest& sha256) const
{
    if (file.status != SignatureFileStatus::Valid) {
        return file.status == SignatureFileStatus::Malformed ? SignatureCheck::Malformed : SignatureCheck::UnknownKey;
    }
    bool hashed = false;
    if (!SignatureHolds(file, hashed)) {
        return hashed ? SignatureCheck::WrongSignature : SignatureCheck::CannotCheck;
    }
    // SignedFactsCheck's failures in its order, from NameDiffers on.
    const int facts = static_cast<int>(CompareSignedFacts(file.facts, publishedName, size, sha256));
    return facts == 0 ? SignatureCheck::Valid
                      : static_cast<SignatureCheck>(static_cast<int>(SignatureCheck::NameDiffers) + facts - 1);
}

SignatureCheck CSignatureVerifier::Check(std::string_view signatureFile, std::string_view publishedName,
                                         std::uint64_t size, const Sha256Digest& sha256, std::string& problem,
                                         SignedFacts& signedFacts) const
{
    SignatureFile file = ParseSignatureFile(signatureFile, m_ids, m_keyCount);
    const SignatureCheck outcome = SignatureOutcome(file, publishedName, size, sha256);
    problem = std::move(file.problem);
    signedFacts = std::move(file.facts);
    return outcome;
}
