#include "queue_options.h"

#include "ascii_text.h"
#include "decimal_number.h"
#include "request_header.h"
#include "string_ids.h"

#include <cstddef>
#include <iterator>

namespace {

// The download's options that each command hands on to the download's own table.
const char* const kAddDownloadNames[] = {"sha256", "mirror", "header", "sig", "key", "authenticode"};
const char* const kStartDownloadNames[] = {"timeout", "retries", "title", "source", "useragent", "texts", "nobox"};

// A number of 64 bits has at most 20 digits.
const OptionRow<AddOptions> kAddRows[] = {
    {{"size", OptionSpec::Text, 1, 20},
     [](const OptionValue& value, AddOptions& options) {
         const std::string& text = value.texts.front();
         std::size_t position = 0;
         options.sizeGiven = ReadDecimal(text, position, options.size) && position == text.size();
     }},
};

const OptionRow<StartOptions> kStartRows[] = {
    {{"page", OptionSpec::Flag}, [](const OptionValue&, StartOptions& o) { o.mode = DisplayMode::Page; }},
    {{"popup", OptionSpec::Flag}, [](const OptionValue&, StartOptions& o) { o.mode = DisplayMode::Popup; }},
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, StartOptions& o) { o.mode = DisplayMode::Silent; }},
    {{"background", OptionSpec::Flag},
     [](const OptionValue&, StartOptions& o) { o.mode = DisplayMode::Background; }},
    {{"parallel", OptionSpec::Number, 1, kMaxParallel},
     [](const OptionValue& value, StartOptions& o) { o.parallel = static_cast<unsigned>(value.number); }},
    {{"continue", OptionSpec::Flag}, [](const OptionValue&, StartOptions& o) { o.continueOnFailure = true; }},
    {{"return", OptionSpec::Text, 1, 16},
     [](const OptionValue& value, StartOptions& o) {
         o.kindWords = EqualsIgnoringAsciiCase(value.texts.front(), "kind");
     }},
};

const OptionRow<WaitOptions> kWaitRows[] = {
    {{"page", OptionSpec::Flag}, [](const OptionValue&, WaitOptions& o) { o.mode = DisplayMode::Page; }},
    {{"popup", OptionSpec::Flag}, [](const OptionValue&, WaitOptions& o) { o.mode = DisplayMode::Popup; }},
    {{"silent", OptionSpec::Flag}, [](const OptionValue&, WaitOptions& o) { o.mode = DisplayMode::Silent; }},
};

template <std::size_t Count>
bool IsNamed(const std::string& name, const char* const (&names)[Count])
{
    for (const char* known : names) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

template <typename Options, std::size_t Count>
bool IsRowName(const std::string& name, const OptionRow<Options> (&rows)[Count])
{
    for (const OptionRow<Options>& row : rows) {
        if (name == row.spec.name) {
            return true;
        }
    }
    return false;
}

// The words of the command's own table and those it hands on to the download's (`passed`,
// none for an empty list); a word of neither is unknown, the first one the problem.
template <typename Options, std::size_t Count>
OptionProblem SplitWords(const std::vector<std::string>& words, const OptionRow<Options> (&rows)[Count],
                         const char* const* passed, std::size_t passedCount, std::vector<std::string>& own,
                         std::vector<std::string>& handedOn)
{
    OptionProblem problem;
    for (const std::string& word : words) {
        const std::string name = OptionWordName(word);
        bool handOn = false;
        for (std::size_t i = 0; i < passedCount && !handOn; ++i) {
            handOn = name == passed[i];
        }
        if (!name.empty() && IsRowName(name, rows)) {
            own.push_back(word);
        } else if (handOn) {
            handedOn.push_back(word);
        } else {
            problem.kind = OptionProblem::Unknown;
            problem.word = ShownOptionWord(word);
            return problem;
        }
    }
    return problem;
}

// A word whose option was given but whose value the row could not take.
OptionProblem BadValueOf(const std::vector<std::string>& words, const char* name, bool taken)
{
    OptionProblem problem;
    for (const std::string& word : words) {
        if (!taken && OptionWordName(word) == name) {
            problem.kind = OptionProblem::BadValue;
            problem.word = word;
        }
    }
    return problem;
}

// A second display of another kind than the first: /page /silent.
OptionProblem SecondDisplay(const std::vector<std::string>& words)
{
    static const char* const kDisplays[] = {"page", "popup", "silent", "background"};
    OptionProblem problem;
    std::string first;
    for (const std::string& word : words) {
        const std::string name = OptionWordName(word);
        if (!IsNamed(name, kDisplays)) {
            continue;
        }
        if (first.empty()) {
            first = name;
        } else if (name != first) {
            problem.kind = OptionProblem::Refused;
            problem.textId = IDS_QUEUE_TWO_DISPLAYS;
            problem.word = word;
            return problem;
        }
    }
    return problem;
}

bool HasProblem(const OptionProblem& problem)
{
    return problem.kind != OptionProblem::None;
}

} // namespace

OptionProblem ReadAddOptions(const std::vector<std::string>& words, AddOptions& options)
{
    std::vector<std::string> own;
    std::vector<std::string> handedOn;
    OptionProblem problem = SplitWords(words, kAddRows, kAddDownloadNames, std::size(kAddDownloadNames), own, handedOn);
    AddOptions read;
    if (!HasProblem(problem)) {
        problem = ReadCallOptions(own, kAddRows, read);
    }
    if (!HasProblem(problem)) {
        problem = BadValueOf(own, "size", read.sizeGiven);
    }
    if (!HasProblem(problem)) {
        problem = ReadDownloadOptions(handedOn, read.file);
    }
    if (!HasProblem(problem)) {
        options = read;
    }
    return problem;
}

OptionProblem ReadStartOptions(const std::vector<std::string>& words, StartOptions& options)
{
    std::vector<std::string> own;
    std::vector<std::string> handedOn;
    OptionProblem problem =
        SplitWords(words, kStartRows, kStartDownloadNames, std::size(kStartDownloadNames), own, handedOn);
    StartOptions read;
    if (!HasProblem(problem)) {
        problem = ReadCallOptions(own, kStartRows, read);
    }
    if (!HasProblem(problem)) {
        problem = SecondDisplay(own);
    }
    if (!HasProblem(problem)) {
        problem = BadValueOf(own, "return", read.kindWords);
    }
    if (!HasProblem(problem)) {
        problem = ReadDownloadOptions(handedOn, read.call);
    }
    if (!HasProblem(problem)) {
        options = read;
    }
    return problem;
}

OptionProblem ReadWaitOptions(const std::vector<std::string>& words, WaitOptions& options)
{
    std::vector<std::string> own;
    std::vector<std::string> handedOn;
    OptionProblem problem = SplitWords(words, kWaitRows, nullptr, 0, own, handedOn);
    WaitOptions read;
    if (!HasProblem(problem)) {
        problem = ReadCallOptions(own, kWaitRows, read);
    }
    if (!HasProblem(problem)) {
        problem = SecondDisplay(own);
    }
    if (!HasProblem(problem)) {
        options = read;
    }
    return problem;
}

DisplayMode DisplayModeFor(DisplayMode given, const InstallerFacts& facts)
{
    if (given == DisplayMode::Background) {
        return given;
    }
    if (facts.silent || given == DisplayMode::Silent) {
        return DisplayMode::Silent;
    }
    if (given == DisplayMode::Popup) {
        return given;
    }
    return facts.instFilesPage ? DisplayMode::Page : DisplayMode::Popup;
}
