#include "queue_words.h"

#include "extended_call.h"
#include "plugin_app.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <utility>

namespace {

template <typename Options>
bool ReadWords(const std::vector<std::wstring>& words, OptionProblem (*read)(const std::vector<std::string>&, Options&),
               Options& options, std::string& problemText)
{
    std::vector<std::string> utf8;
    if (!Utf8OptionWords(words, utf8)) {
        problemText = ModuleMessageText(ThePluginApp(), IDS_UNPAIRED_SURROGATE, "options");
        return false;
    }
    const OptionProblem problem = read(utf8, options);
    if (problem.kind == OptionProblem::None) {
        return true;
    }
    problemText = OptionProblemText(ThePluginApp(), problem);
    return false;
}

} // namespace

bool ReadStartWords(const std::vector<std::wstring>& words, StartOptions& options, std::string& problemText)
{
    return ReadWords(words, ReadStartOptions, options, problemText);
}

bool ReadWaitWords(const std::vector<std::wstring>& words, WaitOptions& options, std::string& problemText)
{
    return ReadWords(words, ReadWaitOptions, options, problemText);
}

std::string ReadQueueFile(const CommandWords& words, QueueFile& file)
{
    const CWinApp& app = ThePluginApp();
    AddOptions options;
    std::string problem;
    if (!ReadWords(words.options, ReadAddOptions, options, problem) ||
        !ConvertAddresses(app, options.file, problem)) {
        return problem;
    }
    if (!RequestUrlOf(words.arguments[0], file.url)) {
        return ModuleMessageText(app, IDS_BAD_URL);
    }
    const std::wstring path = FilePathOf(words.arguments[1]);
    if (!IsWellFormedWide(path)) {
        return ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, "FILE");
    }
    file.destination = Utf8FromWide(path);
    file.options = std::move(options.file);
    file.sizeGiven = options.sizeGiven;
    file.size = options.size;
    return std::string();
}
