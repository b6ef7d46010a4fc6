#include "plugin_arguments.h"

#include "ascii_text.h"

#include <algorithm>
#include <cstddef>
#include <cwctype>

StackWord ClassifyStackWord(const std::wstring& text)
{
    if (text.empty() || text[0] != L'/') {
        return StackWord::Other;
    }
    static const wchar_t kEnd[] = L"/end";
    if (text.size() == 4) {
        bool same = true;
        for (std::size_t i = 0; i < 4; ++i) {
            same = same && static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(text[i]))) == kEnd[i];
        }
        if (same) {
            return StackWord::End;
        }
    }
    return StackWord::Option;
}

ArgumentPlan PlanArguments(const std::vector<StackWord>& stack, std::size_t required, std::size_t optional)
{
    ArgumentPlan plan;
    std::size_t next = 0;
    while (next < stack.size() && stack[next] == StackWord::Option) {
        ++plan.options;
        ++next;
    }
    const std::size_t firstEnd = static_cast<std::size_t>(
        std::find(stack.begin() + static_cast<std::ptrdiff_t>(next), stack.end(), StackWord::End) - stack.begin());
    plan.end = firstEnd < stack.size();
    // A command that stops takes its words all the same: through its "/END", or without one
    // the words up to the one it stopped at.
    const auto stop = [&](ArgumentPlan::Problem problem, std::size_t word) {
        plan.problem = problem;
        plan.wrongWord = word;
        plan.items = plan.end ? firstEnd + 1 : std::min(word + 1, stack.size());
        return plan;
    };
    for (; plan.arguments < required; ++plan.arguments, ++next) {
        if (next == firstEnd || next >= stack.size()) {
            return stop(ArgumentPlan::Missing, next);
        }
        if (stack[next] == StackWord::Option) {
            return stop(ArgumentPlan::OptionAsArgument, next);
        }
    }
    if (!plan.end) {
        plan.items = next;
        return plan;
    }
    // The words down to "/END" are the optional arguments, as many as there may be.
    for (std::size_t word = next; word < firstEnd; ++word) {
        if (stack[word] == StackWord::Option) {
            return stop(ArgumentPlan::OptionAsArgument, word);
        }
        if (word - next >= optional) {
            return stop(ArgumentPlan::StrayWord, word);
        }
    }
    plan.arguments += firstEnd - next;
    plan.items = firstEnd + 1;
    return plan;
}

namespace {

struct ResultForm {
    bool kindWords = false;
    bool otherValue = false;
};

const OptionRow<ResultForm> kResultFormRows[] = {
    {{"return", OptionSpec::Text, 1, 16},
     [](const OptionValue& value, ResultForm& form) {
         form.kindWords = EqualsIgnoringAsciiCase(value.texts.front(), "kind");
         form.otherValue = !form.kindWords;
     }},
};

} // namespace

bool IsResultFormWord(const std::string& word)
{
    return OptionWordName(word) == "return";
}

OptionProblem ReadResultForm(const std::vector<std::string>& words, bool& kindWords)
{
    ResultForm form;
    OptionProblem problem = ReadCallOptions(words, kResultFormRows, form);
    if (problem.kind == OptionProblem::None && form.otherValue) {
        problem.kind = OptionProblem::BadValue;
        problem.word = words.front();
    }
    kindWords = problem.kind == OptionProblem::None && form.kindWords;
    return problem;
}
