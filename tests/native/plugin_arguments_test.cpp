// Which words of the installer's stack a plugin command takes.
#include "plugin_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A leading slash makes a word an option, unless the whole word is "/END" in any mix of letter
// case, which is the marker. A partial match is not enough, so "/EN" and "/ENDS" stay options.
// Without the slash "END" is an ordinary word, and so is the empty string.
TEST(PluginArguments, ClassifiesEachWord)
{
    struct Case {
        std::wstring text;
        StackWord kind;
    };
    const Case cases[] = {
        {L"/silent", StackWord::Option},
        {L"/sha256=ab", StackWord::Option},
        {L"/", StackWord::Option},
        {L"/END", StackWord::End},
        {L"/end", StackWord::End},
        {L"/EnD", StackWord::End},
        {L"/ENDS", StackWord::Option},
        {L"/EN", StackWord::Option},
        {L"", StackWord::Other},
        {L"http://127.0.0.1/a", StackWord::Other},
        {L"C:\\Out\\", StackWord::Other},
        {L"END", StackWord::Other},
    };
    for (const Case& c : cases) {
        // The narrow copy is only for the failure message. Converting character by character is
        // enough because the texts in the table are plain ASCII.
        EXPECT_EQ(ClassifyStackWord(c.text), c.kind) << std::string(c.text.begin(), c.text.end());
    }
}

// O: an option word, E: "/END", A: any other word (an argument, or the script's own items).
std::vector<StackWord> Words(const std::string& letters)
{
    // Index 0 is the top of the stack, so a string reads from the top downwards.
    std::vector<StackWord> words;
    for (char letter : letters) {
        // Any letter but O and E becomes Other, so a mistyped letter in a table row is not
        // reported.
        words.push_back(letter == 'O' ? StackWord::Option : letter == 'E' ? StackWord::End : StackWord::Other);
    }
    return words;
}

TEST(PluginArguments, TakesOptionsArgumentsAndTheEndMarker)
{
    struct Case {
        const char* label;
        std::string stack;
        std::size_t required;
        std::size_t optional;
        std::size_t options;
        std::size_t arguments;
        bool end;
        bool complete;
    };
    // An optional argument is taken only when the end marker directly follows it. With two
    // required and one optional, "AAAE" gives three arguments and the marker, while "AAAAE" gives
    // two and leaves the rest. A marker met too early, as in "AEA", is still taken, but the plan
    // is incomplete.
    const Case cases[] = {
        {"two arguments, nothing below", "AA", 2, 0, 0, 2, false, true},
        {"the script's items below stay", "AAAA", 2, 0, 0, 2, false, true},
        {"options on top", "OOAAA", 2, 0, 2, 2, false, true},
        {"an end marker after the arguments", "OAAEA", 2, 0, 1, 2, true, true},
        {"an end marker further down is not ours", "AAAE", 2, 0, 0, 2, false, true},
        {"an option word below the arguments is not ours", "AAO", 2, 0, 0, 2, false, true},
        {"one argument short", "OA", 2, 0, 1, 1, false, false},
        {"an empty stack", "", 2, 0, 0, 0, false, false},
        {"an end marker among the arguments", "AEA", 2, 0, 0, 1, true, false},
        {"options only", "OO", 2, 0, 2, 0, false, false},
        {"an optional argument with its end marker", "AAAE", 2, 1, 0, 3, true, true},
        {"no optional argument, with an end marker", "AAEA", 2, 1, 0, 2, true, true},
        {"an optional argument needs its end marker", "AAA", 2, 1, 0, 2, false, true},
        {"two items before an end marker are one too many", "AAAAE", 2, 1, 0, 2, false, true},
        {"options, three arguments, end marker, the script's items", "OOAAAEAA", 2, 1, 2, 3, true, true},
    };
    for (const Case& c : cases) {
        const ArgumentPlan plan = PlanArguments(Words(c.stack), c.required, c.optional);
        EXPECT_EQ(plan.options, c.options) << c.label;
        EXPECT_EQ(plan.arguments, c.arguments) << c.label;
        EXPECT_EQ(plan.end, c.end) << c.label;
        EXPECT_EQ(plan.complete, c.complete) << c.label;
        // "OOAAAEAA" gives 2 + 3 + 1 = 6 items, which leaves the last two words to the script.
        EXPECT_EQ(plan.Items(), c.options + c.arguments + (c.end ? 1u : 0u)) << c.label;
    }
}

} // namespace
