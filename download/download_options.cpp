#include "download_options.h"

namespace {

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
};

} // namespace

OptionProblem ReadDownloadOptions(const char* text, DownloadOptions& options)
{
    return ReadCallOptions(text, kDownloadOptionRows, options);
}
