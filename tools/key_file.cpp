#include "key_file.h"

#include "hex_text.h"
#include "name_value_lines.h"

namespace {

constexpr char kFormat[] = "installhelper-private-key-1";

} // namespace

SigningKey::~SigningKey()
{
    // Written through a volatile pointer, so that the compiler keeps the stores.
    volatile unsigned char* scalar = privateScalar.data();
    for (std::size_t i = 0; i < privateScalar.size(); ++i) {
        scalar[i] = 0;
    }
}

std::string KeyFileText(const SigningKey& key)
{
    return std::string("format ") + kFormat + "\nprivate " +
           LowerHexText(key.privateScalar.data(), key.privateScalar.size()) + "\npublic " +
           LowerHexText(key.publicKey.data(), key.publicKey.size()) + "\n";
}

bool ParseKeyFile(std::string_view text, SigningKey& key, std::string& problem)
{
    if (text.size() > kKeyFileMaxBytes) {
        problem = "larger than a key file";
        return false;
    }
    NameValueLine lines[3];
    std::size_t count = 0;
    const LinesProblem split = SplitNameValueLines(text, lines, 3, count);
    if (split.what != nullptr) {
        problem = LineProblemText(split.line, split.what);
        return false;
    }
    if (count != 3 || lines[0].name != "format" || lines[0].value != kFormat) {
        problem = "not a key file of format installhelper-private-key-1";
        return false;
    }
    if (lines[1].name != "private" ||
        !ReadHexBytes(lines[1].value, HexCase::LowerOnly, key.privateScalar.data(), key.privateScalar.size())) {
        problem = LineProblemText(1, "not \"private\" and 64 lower-case hexadecimal digits");
        return false;
    }
    if (lines[2].name != "public" ||
        !ReadHexBytes(lines[2].value, HexCase::LowerOnly, key.publicKey.data(), key.publicKey.size())) {
        problem = LineProblemText(2, "not \"public\" and 128 lower-case hexadecimal digits");
        return false;
    }
    return true;
}
