// ECDSA P-256 and SHA-256 of signing_system.h through OpenSSL's libcrypto (3.0 and later):
// keys as parameters of the "EC" key type, signatures converted between the DER that
// OpenSSL speaks and the r || s of the signature files.
#include "signing_system.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
using CKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CKeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CNumber = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using CParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using CParams = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using CSignature = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
using CDigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// The key from its parts: the public point alone, or with the private scalar.
CKey MakeKey(const PublicKeyBytes& publicKey, const SigningKey* pair)
{
    unsigned char point[65] = {0x04}; // uncompressed: 04 || X || Y
    std::copy(publicKey.begin(), publicKey.end(), point + 1);
    CParamBuilder builder(OSSL_PARAM_BLD_new());
    CNumber scalar(pair != nullptr ? BN_bin2bn(pair->privateScalar.data(), 32, nullptr) : nullptr);
    if (!builder || (pair != nullptr && !scalar) ||
        !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
        !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point) ||
        (scalar && !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, scalar.get()))) {
        return CKey();
    }
    CParams params(OSSL_PARAM_BLD_to_param(builder.get()));
    CKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, pair != nullptr ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1) {
        return CKey();
    }
    return CKey(key);
}

// A context for signing or verifying with SHA-256 digests.
CKeyContext DigestContext(EVP_PKEY* key, int (*init)(EVP_PKEY_CTX*))
{
    CKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    if (!context || init(context.get()) != 1 || EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) != 1) {
        return CKeyContext();
    }
    return context;
}

} // namespace

bool GenerateSigningKey(SigningKey& key)
{
    CKey generated(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    BIGNUM* scalar = nullptr;
    if (!generated || EVP_PKEY_get_bn_param(generated.get(), OSSL_PKEY_PARAM_PRIV_KEY, &scalar) != 1) {
        return false;
    }
    const CNumber owned(scalar);
    unsigned char point[65];
    std::size_t length = 0;
    if (BN_bn2binpad(scalar, key.privateScalar.data(), 32) != 32 ||
        EVP_PKEY_get_octet_string_param(generated.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &length) != 1 ||
        length != sizeof point || point[0] != 0x04) {
        return false;
    }
    std::copy(point + 1, point + sizeof point, key.publicKey.begin());
    return true;
}

bool SignDigest(const SigningKey& key, const Sha256Digest& digest, SignatureBytes& signature)
{
    const CKey pair = MakeKey(key.publicKey, &key);
    const CKeyContext context = pair ? DigestContext(pair.get(), EVP_PKEY_sign_init) : CKeyContext();
    std::size_t length = 0;
    if (!context || EVP_PKEY_sign(context.get(), nullptr, &length, digest.data(), digest.size()) != 1) {
        return false;
    }
    std::vector<unsigned char> der(length);
    if (EVP_PKEY_sign(context.get(), der.data(), &length, digest.data(), digest.size()) != 1) {
        return false;
    }
    const unsigned char* read = der.data();
    const CSignature parsed(d2i_ECDSA_SIG(nullptr, &read, static_cast<long>(length)));
    if (!parsed) {
        return false;
    }
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(parsed.get(), &r, &s);
    return BN_bn2binpad(r, signature.data(), 32) == 32 && BN_bn2binpad(s, signature.data() + 32, 32) == 32;
}

bool VerifyDigest(const PublicKeyBytes& publicKey, const Sha256Digest& digest, const SignatureBytes& signature)
{
    const CKey key = MakeKey(publicKey, nullptr);
    const CKeyContext context = key ? DigestContext(key.get(), EVP_PKEY_verify_init) : CKeyContext();
    CSignature parts(ECDSA_SIG_new());
    CNumber r(BN_bin2bn(signature.data(), 32, nullptr));
    CNumber s(BN_bin2bn(signature.data() + 32, 32, nullptr));
    if (!context || !parts || !r || !s || ECDSA_SIG_set0(parts.get(), r.get(), s.get()) != 1) {
        return false;
    }
    r.release(); // owned by the signature now
    s.release();
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(parts.get(), &der);
    if (length <= 0) {
        return false;
    }
    const int verified = EVP_PKEY_verify(context.get(), der, static_cast<std::size_t>(length), digest.data(),
                                         digest.size());
    OPENSSL_free(der);
    return verified == 1;
}

struct CSha256Stream::State {
    CDigestContext context{EVP_MD_CTX_new()};
    bool good = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
};

CSha256Stream::CSha256Stream() : m_state(std::make_unique<State>()) {}

CSha256Stream::~CSha256Stream() = default;

bool CSha256Stream::Add(const void* data, std::size_t size)
{
    m_state->good = m_state->good && EVP_DigestUpdate(m_state->context.get(), data, size) == 1;
    return m_state->good;
}

bool CSha256Stream::Finish(Sha256Digest& digest)
{
    unsigned int length = 0;
    const bool finished = m_state->good && EVP_DigestFinal_ex(m_state->context.get(), digest.data(), &length) == 1 &&
                          length == digest.size();
    m_state->good = false;
    return finished;
}
