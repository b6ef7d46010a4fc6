#include "signature_file.h"

#include "decimal_number.h"
#include "hex_text.h"
#include "name_value_lines.h"
#include "utf_text.h"

namespace {

constexpr char kFormat[] = "installhelper-signature-1";
constexpr std::size_t kLineCount = 6;
const char* const kLineNames[kLineCount] = {"format", "file", "size", "sha256", "key", "signature"};
// A line of another name: its problem's text ends with the name the line should have.
constexpr char kOtherName[] = "the line's name is not \"";

// A size as the format spells it: decimal digits, no sign, no leading zero, at most 2^63 - 1.
bool ReadSize(std::string_view text, std::uint64_t& size)
{
    if (text.empty() || (text[0] == '0' && text.size() > 1)) {
        return false;
    }
    return ParseDecimal(text, size) && size <= kSignedSizeMax;
}

bool IsControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool ReadLowerHex(std::string_view text, unsigned char* bytes, std::size_t count)
{
    return ReadHexBytes(text, HexCase::LowerOnly, bytes, count);
}

// The values of the six lines, whose names are already checked, into `file`; what is wrong
// with the first that is not as the format spells it, if one is not.
LinesProblem ReadValues(const NameValueLine* lines, SignatureFile& file)
{
    const char* nameProblem = PublishedNameProblem(lines[1].value);
    if (lines[0].value != kFormat) {
        return {"not the format installhelper-signature-1", 0};
    }
    if (nameProblem != nullptr) {
        return {nameProblem, 1};
    }
    if (!ReadSize(lines[2].value, file.facts.size)) {
        return {"the size is not a decimal number of bytes below 2^63 without leading zeros", 2};
    }
    if (!ReadLowerHex(lines[3].value, file.facts.sha256.data(), file.facts.sha256.size())) {
        return {"the SHA-256 is not 64 lower-case hexadecimal digits", 3};
    }
    if (!ReadLowerHex(lines[4].value, file.facts.keyId.data(), file.facts.keyId.size())) {
        return {"the key id is not 16 lower-case hexadecimal digits", 4};
    }
    if (!ReadLowerHex(lines[5].value, file.signature.data(), file.signature.size())) {
        return {"the signature is not 128 lower-case hexadecimal digits", 5};
    }
    file.facts.fileName = std::string(lines[1].value);
    return {};
}

// A problem of the whole file rather than of one of its lines.
constexpr std::size_t kWholeFile = static_cast<std::size_t>(-1);

// What is wrong with a file that is not lines each named as the format says, or nothing;
// `count` is how many lines it has (fewer than six are the caller's to name).
LinesProblem LinesProblemOf(std::string_view bytes, NameValueLine* lines, std::size_t& count)
{
    if (bytes.size() > kSignatureFileMaxBytes) {
        return {"the file is larger than 4096 bytes", kWholeFile};
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return {"a byte order mark before the first line", kWholeFile};
    }
    const LinesProblem problem = SplitNameValueLines(bytes, lines, kLineCount, count);
    for (std::size_t i = 0; problem.what == nullptr && count == kLineCount && i < kLineCount; ++i) {
        if (lines[i].name != kLineNames[i]) {
            return {kOtherName, i};
        }
    }
    return problem;
}

} // namespace

const char* PublishedNameProblem(std::string_view name)
{
    if (name.empty() || name.size() > kSignedNameMaxBytes) {
        return name.empty() ? "the published name is empty" : "the published name is longer than 255 bytes";
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return "the published name starts or ends with a space";
    }
    if (name == "." || name == "..") {
        return "the published name is . or ..";
    }
    std::size_t position = 0;
    while (position < name.size()) {
        std::uint32_t c = 0;
        if (!ReadUtf8Char(name, position, c)) {
            return "the published name is not UTF-8";
        }
        if (IsControl(c)) {
            return "the published name holds a control character";
        }
        if (c == '/' || c == '\\') {
            return "the published name holds a / or \\ (it names one file, no path)";
        }
    }
    return nullptr;
}

std::string CanonicalSignedText(const SignedFacts& facts)
{
    char size[24];
    char* digits = size + sizeof size;
    std::uint64_t rest = facts.size;
    do {
        *--digits = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::string text = "format ";
    text += kFormat;
    text += "\nfile ";
    text += facts.fileName;
    text += "\nsize ";
    text.append(digits, size + sizeof size);
    text += "\nsha256 ";
    text += LowerHexText(facts.sha256.data(), facts.sha256.size());
    text += "\nkey ";
    text += LowerHexText(facts.keyId.data(), facts.keyId.size());
    text += '\n';
    return text;
}

SignatureFile ParseSignatureFile(std::string_view bytes, const KeyId* allowedKeys, std::size_t allowedCount)
{
    SignatureFile file;
    NameValueLine lines[kLineCount];
    std::size_t count = 0;
    LinesProblem problem = LinesProblemOf(bytes, lines, count);
    if (problem.what == nullptr && count == kLineCount) {
        problem = ReadValues(lines, file);
    }
    std::string& text = file.problem;
    if (problem.what != nullptr) {
        text = problem.line == kWholeFile ? problem.what : LineProblemText(problem.line, problem.what);
        if (problem.what == kOtherName) {
            (text += kLineNames[problem.line]) += '"';
        }
    } else if (count < kLineCount) {
        text = "the file has only 0 of the 6 lines";
        text[18] = static_cast<char>('0' + count);
    }
    if (!text.empty()) {
        file.status = SignatureFileStatus::Malformed;
        file.facts = SignedFacts();
        return file;
    }
    // One spelling for every value: the canonical text (CanonicalSignedText of the facts)
    // is the five lines as they came, each ended by LF.
    for (std::size_t i = 0; i + 1 < kLineCount; ++i) {
        ((file.signedText += lines[i].name) += ' ') += lines[i].value;
        file.signedText += '\n';
    }
    file.status = SignatureFileStatus::UnknownKey;
    for (std::size_t i = 0; i < allowedCount; ++i) {
        if (allowedKeys[i] == file.facts.keyId) {
            file.status = SignatureFileStatus::Valid;
        }
    }
    return file;
}
