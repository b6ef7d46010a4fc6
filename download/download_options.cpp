#include "download_options.h"

#include "request_header.h"
#include "string_ids.h"

namespace {

// A caption, a product name or an agent longer than this is no name a window or a server
// log shows whole; a path longer than this is none the file functions open; a header
// longer than this is none a server takes (they keep a whole head within 8 KiB or so).
constexpr unsigned long kMaxWordsText = 260;
constexpr unsigned long kMaxTextsPath = 1024;
constexpr unsigned long kMaxHeaderText = 4096;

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
};

} // namespace

std::uint32_t SilenceLimitMs(const DownloadOptions& options)
{
    return options.timeoutSeconds != 0 ? options.timeoutSeconds * 1000 : kDefaultSilenceLimitMs;
}

std::uint32_t BlockSize(const DownloadOptions& options)
{
    return options.extended ? kLineSpeedBlockSize : kPlainBlockSize;
}

std::uint32_t DisplayIntervalMs(const DownloadOptions& options)
{
    return options.extended ? kLineSpeedDisplayIntervalMs : 0;
}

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
