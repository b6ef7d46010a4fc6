/*
 * A table pairs each option's name with a lambda that stores its value in UnpackOptions, and
 * ReadCallOptions applies that table to the call's text.
 */
#include "unpack_options.h"

namespace {

// The Text rows call front(), which needs a non-empty list, so their lambdas must not run without
// a value.
const OptionRow<UnpackOptions> kUnpackOptionRows[] = {
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.silent = true; }},
    {{"folders", OptionSpec::Flag}, [](const OptionValue&, UnpackOptions& options) { options.createFolders = true; }},
    {{"title", OptionSpec::Text, 1, 260},
     [](const OptionValue& value, UnpackOptions& options) { options.title = value.texts.front(); }},
    {{"texts", OptionSpec::Text, 1, 1024},
     [](const OptionValue& value, UnpackOptions& options) { options.textsPath = value.texts.front(); }},
};

} // namespace

OptionProblem ReadUnpackOptions(const char* text, UnpackOptions& options)
{
    return ReadCallOptions(text, kUnpackOptionRows, options);
}
