#include "signature_file.h"

#include "decimal_number.h"
#include "hex_text.h"
#include "name_value_lines.h"
#include "utf8_text.h"

#include <algorithm>

namespace {

constexpr char kFormat[] = "installhelper-signature-1";
constexpr std::size_t kLineCount = 6;
const char* const kLineNames[kLineCount] = {"format", "file", "size", "sha256", "key", "signature"};

// A size as the format spells it: decimal digits, no sign, no leading zero, at most 2^63 - 1.
bool ReadSize(std::string_view text, std::uint64_t& size)
{
    std::size_t position = 0;
    if (text.empty() || (text[0] == '0' && text.size() > 1)) {
        return false;
    }
    return ReadDecimal(text, position, size) && position == text.size() && size <= kSignedSizeMax;
}

bool IsControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The values of the six lines, whose names are already checked, into `file`; false with the
// problem set.
bool ReadValues(const std::vector<NameValueLine>& lines, SignatureFile& file)
{
    std::string nameProblem;
    if (lines[0].value != kFormat) {
        file.problem = LineProblem(0, "not the format installhelper-signature-1");
    } else if (!IsPublishableName(lines[1].value, nameProblem)) {
        file.problem = LineProblem(1, ("the file name " + nameProblem).c_str());
    } else if (!ReadSize(lines[2].value, file.facts.size)) {
        file.problem = LineProblem(2, "the size is not a decimal number of bytes below 2^63 without leading zeros");
    } else if (!ReadHexBytes(lines[3].value, HexCase::LowerOnly, file.facts.sha256.data(), file.facts.sha256.size())) {
        file.problem = LineProblem(3, "the SHA-256 is not 64 lower-case hexadecimal digits");
    } else if (!ReadHexBytes(lines[4].value, HexCase::LowerOnly, file.facts.keyId.data(), file.facts.keyId.size())) {
        file.problem = LineProblem(4, "the key id is not 16 lower-case hexadecimal digits");
    } else if (!ReadHexBytes(lines[5].value, HexCase::LowerOnly, file.signature.data(), file.signature.size())) {
        file.problem = LineProblem(5, "the signature is not 128 lower-case hexadecimal digits");
    } else {
        file.facts.fileName = std::string(lines[1].value);
        return true;
    }
    return false;
}

// The lines of the file, each named as the format says; false with the problem set.
bool ReadLines(std::string_view bytes, std::vector<NameValueLine>& lines, std::string& problem)
{
    if (bytes.size() > kSignatureFileMaxBytes) {
        problem = "the file is larger than 4096 bytes";
        return false;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        problem = "a byte order mark before the first line";
        return false;
    }
    if (!SplitNameValueLines(bytes, kLineCount, lines, problem)) {
        return false;
    }
    if (lines.size() < kLineCount) {
        problem = "the file has only " + DecimalText(static_cast<std::int32_t>(lines.size())) + " of the 6 lines";
        return false;
    }
    for (std::size_t i = 0; i < kLineCount; ++i) {
        if (lines[i].name != kLineNames[i]) {
            problem = LineProblem(i, (std::string("the line's name is not \"") + kLineNames[i] + "\"").c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool IsPublishableName(std::string_view name, std::string& problem)
{
    if (name.empty() || name.size() > kSignedNameMaxBytes) {
        problem = name.empty() ? "is empty" : "is longer than 255 bytes";
        return false;
    }
    if (name == "." || name == ".." || name.front() == ' ' || name.back() == ' ') {
        problem = name.front() == ' ' || name.back() == ' ' ? "starts or ends with a space" : "is . or ..";
        return false;
    }
    std::size_t position = 0;
    while (position < name.size()) {
        std::uint32_t c = 0;
        if (!ReadUtf8Char(name, position, c)) {
            problem = "is not UTF-8";
            return false;
        }
        if (IsControl(c) || c == '/' || c == '\\') {
            problem = IsControl(c) ? "holds a control character" : "holds a / or \\ (it names one file, no path)";
            return false;
        }
    }
    return true;
}

std::string CanonicalSignedText(const SignedFacts& facts)
{
    std::string size;
    std::uint64_t rest = facts.size;
    do {
        size.insert(size.begin(), static_cast<char>('0' + rest % 10));
        rest /= 10;
    } while (rest != 0);
    return std::string("format ") + kFormat + "\nfile " + facts.fileName + "\nsize " + size + "\nsha256 " +
           LowerHexText(facts.sha256.data(), facts.sha256.size()) + "\nkey " +
           LowerHexText(facts.keyId.data(), facts.keyId.size()) + "\n";
}

std::string SignatureFileText(const SignedFacts& facts, const SignatureBytes& signature)
{
    return CanonicalSignedText(facts) + "signature " + LowerHexText(signature.data(), signature.size()) + "\n";
}

SignatureFile ParseSignatureFile(std::string_view bytes, const std::vector<KeyId>& allowedKeys)
{
    SignatureFile file;
    std::vector<NameValueLine> lines;
    if (!ReadLines(bytes, lines, file.problem) || !ReadValues(lines, file)) {
        file.status = SignatureFileStatus::Malformed;
        file.facts = SignedFacts();
        return file;
    }
    // One spelling for every value: the canonical text is the five lines as they came,
    // each ended by LF.
    file.signedText = CanonicalSignedText(file.facts);
    const bool allowed = std::find(allowedKeys.begin(), allowedKeys.end(), file.facts.keyId) != allowedKeys.end();
    file.status = allowed ? SignatureFileStatus::Valid : SignatureFileStatus::UnknownKey;
    return file;
}
