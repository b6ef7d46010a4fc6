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
    using P = ArgumentPlan;
    struct Case {
        const char* label;
        std::string stack;
        std::size_t required;
        std::size_t optional;
        ArgumentPlan::Problem problem;
        std::size_t options;
        std::size_t arguments;
        std::size_t items;
        bool end;
    };
    const Case cases[] = {
        {"two arguments, nothing below", "AA", 2, 0, P::None, 0, 2, 2, false},
        {"without an end marker the script's items below stay", "AAAA", 2, 0, P::None, 0, 2, 2, false},
        {"options on top", "OOAAA", 2, 0, P::None, 2, 2, 4, false},
        {"an end marker after the arguments", "OAAEA", 2, 0, P::None, 1, 2, 4, true},
        {"without an end marker an option word below the arguments is not ours", "AAO", 2, 0, P::None, 0, 2, 2,
         false},
        {"one argument short", "OA", 2, 0, P::Missing, 1, 1, 2, false},
        {"an empty stack", "", 2, 0, P::Missing, 0, 0, 0, false},
        {"an end marker among the arguments", "AEA", 2, 0, P::Missing, 0, 1, 2, true},
        {"options only", "OO", 2, 0, P::Missing, 2, 0, 2, false},
        {"options and the end marker only", "OOEA", 2, 0, P::Missing, 2, 0, 3, true},
        {"an optional argument with its end marker", "AAAE", 2, 1, P::None, 0, 3, 4, true},
        {"no optional argument, with an end marker", "AAEA", 2, 1, P::None, 0, 2, 3, true},
        {"an optional argument needs its end marker", "AAA", 2, 1, P::None, 0, 2, 2, false},
        {"options, three arguments, end marker, the script's items", "OOAAAEAA", 2, 1, P::None, 2, 3, 6, true},
        {"more option words than a look-ahead would hold", std::string(100, 'O') + "AAEA", 2, 0, P::None, 100, 2,
         103, true},
    };
    for (const Case& c : cases) {
        const ArgumentPlan plan = PlanArguments(Words(c.stack), c.required, c.optional);
        EXPECT_EQ(plan.problem, c.problem) << c.label;
        EXPECT_EQ(plan.options, c.options) << c.label;
        EXPECT_EQ(plan.arguments, c.arguments) << c.label;
        EXPECT_EQ(plan.items, c.items) << c.label;
        EXPECT_EQ(plan.end, c.end) << c.label;
    }
}

// A word that starts with "/" where an argument belongs, or a word that no argument takes
// before the end marker, stops the command; it takes every word through its end marker all
// the same, however many, and none of the script's below it.
TEST(PluginArguments, AWordOutOfPlaceStopsTheCommand)
{
    using P = ArgumentPlan;
    struct Case {
        const char* label;
        std::string stack;
        std::size_t required;
        std::size_t optional;
        ArgumentPlan::Problem problem;
        std::size_t wrongWord;
        std::size_t items;
    };
    const Case cases[] = {
        {"a word after the arguments", "AAAE", 2, 0, P::StrayWord, 2, 4},
        {"a second download in one command", "AAAAEA", 2, 0, P::StrayWord, 2, 5},
        {"two words where one optional argument may be", "AAAAE", 2, 1, P::StrayWord, 3, 5},
        {"an option after the arguments", "AAOE", 2, 0, P::OptionAsArgument, 2, 4},
        {"an option where the optional argument would be", "AAOEA", 2, 1, P::OptionAsArgument, 2, 4},
        {"an option after the optional argument", "AAAOE", 2, 1, P::OptionAsArgument, 3, 5},
        {"an option between the arguments, below options", "OOAOAE", 2, 0, P::OptionAsArgument, 3, 6},
        {"an option for the second argument", "AOAE", 2, 0, P::OptionAsArgument, 1, 4},
        {"an option for an argument, no end marker", "AOAA", 2, 0, P::OptionAsArgument, 1, 2},
        {"the first end marker is the command's", "AOEAE", 2, 0, P::OptionAsArgument, 1, 3},
        {"many stray words", "AA" + std::string(100, 'A') + "EAA", 2, 1, P::StrayWord, 3, 103},
        {"many options after the arguments", "OAA" + std::string(100, 'O') + "E", 2, 0, P::OptionAsArgument, 3,
         104},
    };
    for (const Case& c : cases) {
        const ArgumentPlan plan = PlanArguments(Words(c.stack), c.required, c.optional);
        EXPECT_EQ(plan.problem, c.problem) << c.label;
        EXPECT_EQ(plan.wrongWord, c.wrongWord) << c.label;
        EXPECT_EQ(plan.items, c.items) << c.label;
        EXPECT_EQ(plan.end, c.stack.find('E') != std::string::npos) << c.label;
    }
}

// The plugin's own /return option: picked out of the command's option words by its name, in
// any case, and only "kind" (in any case) as its value.
TEST(PluginArguments, ReadsTheResultForm)
{
    for (const char* word : {"/return=kind", "/RETURN=Kind", "/return", "/return=text", "/Return="}) {
        EXPECT_TRUE(IsResultFormWord(word)) << word;
    }
    for (const char* word : {"/returns=kind", "/silent", "/title=/return=kind", "return=kind", ""}) {
        EXPECT_FALSE(IsResultFormWord(word)) << word;
    }
    struct Case {
        std::vector<std::string> words;
        OptionProblem::Kind problem;
        bool kindWords;
    } const cases[] = {
        {{}, OptionProblem::None, false},
        {{"/return=kind"}, OptionProblem::None, true},
        {{"/RETURN=KIND"}, OptionProblem::None, true},
        {{"/return=\"kind\""}, OptionProblem::None, true},
        {{"/return=text"}, OptionProblem::BadValue, false},
        {{"/return"}, OptionProblem::BadValue, false},
        {{"/return=kind", "/return=kind"}, OptionProblem::Twice, false},
    };
    for (const Case& c : cases) {
        bool kindWords = !c.kindWords;
        const OptionProblem problem = ReadResultForm(c.words, kindWords);
        EXPECT_EQ(problem.kind, c.problem) << (c.words.empty() ? "none" : c.words.front());
        EXPECT_EQ(kindWords, c.kindWords) << (c.words.empty() ? "none" : c.words.front());
    }
    bool kindWords = false;
    EXPECT_EQ(ReadResultForm({"/return=words"}, kindWords).word, "/return=words");
}

} // namespace
