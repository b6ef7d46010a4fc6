#include "test_publisher.h"

#include "hex_text.h"
#include "signature_file.h"
#include "signing_system.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Sha256Digest DigestOf(const std::string& bytes)
{
    CSha256Stream hash;
    Sha256Digest digest{};
    EXPECT_TRUE(hash.Add(bytes.data(), bytes.size()) && hash.Finish(digest));
    return digest;
}

} // namespace

CTestPublisher::CTestPublisher()
{
    EXPECT_TRUE(GenerateSigningKey(m_key)) << "the system makes no ECDSA P-256 key";
}

std::string CTestPublisher::KeyHex() const
{
    return LowerHexText(m_key.publicKey.data(), m_key.publicKey.size());
}

std::string CTestPublisher::SignatureFile(const std::string& name, const std::string& bytes) const
{
    SignedFacts facts;
    facts.fileName = name;
    facts.size = bytes.size();
    facts.sha256 = DigestOf(bytes);
    const Sha256Digest keyDigest = DigestOf(std::string(m_key.publicKey.begin(), m_key.publicKey.end()));
    std::copy(keyDigest.begin(), keyDigest.begin() + facts.keyId.size(), facts.keyId.begin());
    SignatureBytes signature{};
    EXPECT_TRUE(SignDigest(m_key, DigestOf(CanonicalSignedText(facts)), signature));
    return SignatureFileText(facts, signature);
}
