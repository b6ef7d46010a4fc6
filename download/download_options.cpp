#include "download_options.h"

namespace {

// A caption, a product name or an agent longer than this is no name a window or a server
// log shows whole; a path longer than this is none the file functions open.
constexpr unsigned long kMaxWordsText = 260;
constexpr unsigned long kMaxTextsPath = 1024;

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
};

} // namespace

OptionProblem ReadDownloadOptions(const std::vector<std::string>& words, DownloadOptions& options)
{
    return ReadCallOptions(words, kDownloadOptionRows, options);
}
