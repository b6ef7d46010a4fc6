#include "unpack_options.h"

namespace {

const OptionRow<UnpackOptions> kUnpackOptionRows[] = {
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.silent = true; }},
    {{"folders", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.createFolders = true; }},
};

} // namespace

OptionProblem ReadUnpackOptions(const char* text, UnpackOptions& options)
{
    return ReadCallOptions(text, kUnpackOptionRows, options);
}
