#include "plugin_arguments.h"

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
    // The required arguments, whatever they look like; a "/END" among them ends the command
    // short, and is its own.
    while (plan.arguments < required && next < stack.size() && stack[next] != StackWord::End) {
        ++plan.arguments;
        ++next;
    }
    plan.complete = plan.arguments == required;
    if (!plan.complete) {
        plan.end = next < stack.size() && stack[next] == StackWord::End;
        return plan;
    }
    // Optional arguments count only when a "/END" marks where the command's words end.
    std::size_t extra = 0;
    while (extra <= optional && next + extra < stack.size()) {
        if (stack[next + extra] == StackWord::End) {
            plan.arguments += extra;
            plan.end = true;
            break;
        }
        ++extra;
    }
    return plan;
}
