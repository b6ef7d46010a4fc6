// libFuzzer target over the signature file reader: a signature file comes from the network.
// Besides the sanitizers' reports, a run fails when the reader breaks what it promises: a
// refusal without a reason or with values given, an accepted file larger than the limit or
// with a name that may not be published, a signed text that is not the canonical text of
// the values, an accepted file that is anything but the signer's own text (up to CR LF and
// the last line's end), or the key's verdict against the allowed id.
#include "signature_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_signature_file: %s\n", what);
    std::abort();
}

// The id of the key that the seed corpus's files name.
const KeyId kAllowed = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

std::string WithoutCarriageReturns(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            out += text[i];
        }
    }
    return out;
}

void CheckAccepted(std::string_view bytes, const SignatureFile& file)
{
    if (bytes.size() > kSignatureFileMaxBytes) {
        Fail("a file over the limit was accepted");
    }
    if (PublishedNameProblem(file.facts.fileName) != nullptr || file.facts.size > kSignedSizeMax) {
        Fail("an accepted file has a name or a size the format refuses");
    }
    if (file.signedText != CanonicalSignedText(file.facts)) {
        Fail("the signed text is not the canonical text of the values");
    }
    const std::string own = SignatureFileText(file.facts, file.signature);
    const std::string plain = WithoutCarriageReturns(bytes);
    if (plain != own && plain + "\n" != own) {
        Fail("an accepted file has another spelling than the signer's");
    }
    if ((file.status == SignatureFileStatus::Valid) != (file.facts.keyId == kAllowed)) {
        Fail("the key's verdict does not follow the allowed id");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SignatureFile file = ParseSignatureFile(bytes, {kAllowed});
    if (file.status == SignatureFileStatus::Malformed) {
        if (file.problem.empty() || !file.signedText.empty() || !file.facts.fileName.empty()) {
            Fail("a refusal without a reason, or with values given");
        }
        return 0;
    }
    CheckAccepted(bytes, file);
    return 0;
}
