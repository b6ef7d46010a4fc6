#include "unpack_options.h"

namespace {

const OptionRow<UnpackOptions> kUnpackOptionRows[] = {
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.silent = true; }},
    {{"folders", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.createFolders = true; }},
    {{"title", OptionSpec::Line, 1, 260},
     [](const OptionValue& value, UnpackOptions& options) { options.title = value.texts.front(); }},
    {{"texts", OptionSpec::Text, 1, 1024},
     [](const OptionValue& value, UnpackOptions& options) { options.textsPath = value.texts.front(); }},
    {{"nobox", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.noBox = true; }},
};

} // namespace

OptionProblem ReadUnpackOptions(const std::vector<std::string>& words, UnpackOptions& options)
{
    return ReadCallOptions(words, kUnpackOptionRows, options);
}
