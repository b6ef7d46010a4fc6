#include "download_options.h"

#include "ascii_text.h"
#include "authenticode_subject.h"
#include "hex_text.h"
#include "request_header.h"
#include "string_ids.h"

namespace {

// A caption, a product name or an agent longer than this is no name a window or a server
// log shows whole; a path longer than this is none the file functions open; a header
// longer than this is none a server takes (they keep a whole head within 8 KiB or so).
constexpr unsigned long kMaxWordsText = 260;
constexpr unsigned long kMaxTextsPath = 1024;
constexpr unsigned long kMaxHeaderText = 4096;
// A publisher rule names a few attributes of a certificate's subject, each short.
constexpr unsigned long kMaxPublisherRule = 1024;

const OptionRow<DownloadOptions> kDownloadOptionRows[] = {
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, DownloadOptions& options) { options.silent = true; }},
    {{"timeout", OptionSpec::Number, 1, 3600},
     [](const OptionValue& value, DownloadOptions& options) {
         options.timeoutSeconds = static_cast<unsigned>(value.number);
     }},
    {{"retries", OptionSpec::Number, 0, 10},
     [](const OptionValue& value, DownloadOptions& options) {
         options.retries = static_cast<unsigned>(value.number);
     }},
    {{"sha256", OptionSpec::Sha256},
     [](const OptionValue& value, DownloadOptions& options) { options.sha256 = value.texts.front(); }},
    {{"mirror", OptionSpec::Text, 1, 2048, kMaxMirrors},
     [](const OptionValue& value, DownloadOptions& options) { options.mirrors = value.texts; }},
    {{"title", OptionSpec::Line, 1, kMaxWordsText},
     [](const OptionValue& value, DownloadOptions& options) { options.title = value.texts.front(); }},
    {{"source", OptionSpec::Line, 1, kMaxWordsText},
     [](const OptionValue& value, DownloadOptions& options) { options.source = value.texts.front(); }},
    {{"useragent", OptionSpec::Line, 1, kMaxWordsText},
     [](const OptionValue& value, DownloadOptions& options) { options.userAgent = value.texts.front(); }},
    {{"texts", OptionSpec::Text, 1, kMaxTextsPath},
     [](const OptionValue& value, DownloadOptions& options) { options.textsPath = value.texts.front(); }},
    {{"nobox", OptionSpec::Flag}, [](const OptionValue&, DownloadOptions& options) { options.noBox = true; }},
    // Any text here: the header's own rules (request_header.h) give the clearer refusals.
    {{"header", OptionSpec::Text, 1, kMaxHeaderText, kMaxRequestHeaders},
     [](const OptionValue& value, DownloadOptions& options) { options.headers = value.texts; }},
    // "auto" is the word for each URL's own signature file; anything else is its address.
    {{"sig", OptionSpec::Text, 1, 2048},
     [](const OptionValue& value, DownloadOptions& options) {
         const std::string& given = value.texts.front();
         options.signature.fromEachUrl = EqualsIgnoringAsciiCase(given, "auto");
         options.signature.url = options.signature.fromEachUrl ? std::string() : given;
     }},
    {{"key", OptionSpec::Hex, 0, 2 * sizeof(PublicKeyBytes), kMaxPublisherKeys},
     [](const OptionValue& value, DownloadOptions& options) {
         SignatureOptions& signature = options.signature;
         for (const std::string& digits : value.texts) {
             PublicKeyBytes& key = signature.keys[signature.keyCount++];
             ReadHexBytes(digits, HexCase::LowerOnly, key.data(), key.size());
         }
     }},
    {{"authenticode", OptionSpec::Line, 1, kMaxPublisherRule},
     [](const OptionValue& value, DownloadOptions& options) { options.signature.publisher = value.texts.front(); }},
};

// The signature options together: a signature file needs the keys it is checked with, and
// keys are for a signature file; a publisher rule must be one.
OptionProblem ReadSignatureOptions(const std::vector<std::string>& words, const SignatureOptions& signature)
{
    OptionProblem problem;
    if (signature.SignatureFileWanted() != (signature.keyCount != 0)) {
        problem.kind = OptionProblem::Refused;
        problem.textId = signature.keyCount == 0 ? IDS_SIG_WITHOUT_KEY : IDS_KEY_WITHOUT_SIG;
        return problem;
    }
    std::vector<NameAttribute> rule;
    SubjectRuleProblem reason = SubjectRuleProblem::None;
    if (!signature.publisher.empty() && !ParseSubjectRule(signature.publisher, rule, reason)) {
        problem.kind = OptionProblem::BadValue;
        for (const std::string& word : words) {
            if (OptionWordName(word) == "authenticode") {
                problem.word = word;
            }
        }
    }
    return problem;
}

} // namespace

OptionProblem ReadDownloadOptions(const std::vector<std::string>& words, DownloadOptions& options)
{
    // The text of each refusal: by verdict, in HeaderVerdict's order, then a seventeenth
    // /header (the text names the limit, kMaxRequestHeaders).
    const int kTooMany = 5;
    static const unsigned kRefusals[] = {0,
                                         IDS_HEADER_NOT_PRINTABLE,
                                         IDS_HEADER_NOT_NAME_VALUE,
                                         IDS_HEADER_OWNED,
                                         IDS_HEADER_TWICE,
                                         IDS_HEADER_TOO_MANY};
    OptionProblem problem = ReadCallOptions(words, kDownloadOptionRows, options);
    std::string name;
    int refusal = 0;
    if (problem.kind == OptionProblem::None) {
        refusal = static_cast<int>(ReadRequestHeaders(options.headers, options.headerLines, name));
        if (refusal == 0) {
            return ReadSignatureOptions(words, options.signature);
        }
    } else if (IsHeaderOptionWord(problem.word)) {
        problem.word = ShownOptionWord(problem.word);
        refusal = problem.kind == OptionProblem::Twice ? kTooMany : 0;
    }
    if (refusal != 0) {
        problem.kind = OptionProblem::Refused;
        problem.textId = kRefusals[refusal];
        problem.word = name;
    }
    return problem;
}
