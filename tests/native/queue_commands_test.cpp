// The queue's plugin commands: which stack words each takes, Result's N, and what each
// does in each phase of the queue.
#include "queue_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// O: an option word, E: "/END", A: any other word.
std::vector<StackWord> Words(const std::string& letters)
{
    std::vector<StackWord> words;
    for (char letter : letters) {
        words.push_back(letter == 'O' ? StackWord::Option : letter == 'E' ? StackWord::End : StackWord::Other);
    }
    return words;
}

TEST(QueueCommands, TakeTheirOwnWords)
{
    using C = QueueCommand;
    using P = ArgumentPlan;
    struct Case {
        const char* label;
        QueueCommand command;
        std::string stack;
        ArgumentPlan::Problem problem;
        std::size_t options;
        std::size_t arguments;
        std::size_t items;
    };
    const Case cases[] = {
        {"Add: options, URL, FILE, /END", C::Add, "OOAAEA", P::None, 2, 2, 5},
        {"Add without /END", C::Add, "AAA", P::None, 0, 2, 2},
        {"Add: a second file in one command", C::Add, "AAAAE", P::StrayWord, 0, 2, 5},
        {"Add: an option after the URL", C::Add, "AOAE", P::OptionAsArgument, 0, 1, 4},
        {"Add: FILE missing", C::Add, "OAE", P::Missing, 1, 1, 3},
        {"Start: options and /END", C::Start, "OOOEA", P::None, 3, 0, 4},
        {"Start: /END alone", C::Start, "EA", P::None, 0, 0, 1},
        {"Start with nothing, the script's items stay", C::Start, "AA", P::None, 0, 0, 0},
        {"Start: a word before /END", C::Start, "OAE", P::StrayWord, 1, 0, 3},
        {"Wait: a display and /END", C::Wait, "OEA", P::None, 1, 0, 2},
        {"Result N", C::Result, "A", P::None, 0, 1, 1},
        {"Result N, the script's items below stay", C::Result, "AAEO", P::None, 0, 1, 1},
        {"Result with an option where N belongs", C::Result, "OA", P::OptionAsArgument, 0, 0, 1},
        {"Result with /END where N belongs", C::Result, "EA", P::Missing, 0, 0, 1},
        {"Result on an empty stack", C::Result, "", P::Missing, 0, 0, 0},
        {"Query takes nothing", C::Query, "OAE", P::None, 0, 0, 0},
        {"Query on an empty stack", C::Query, "", P::None, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ArgumentPlan plan = PlanQueueCommand(c.command, Words(c.stack));
        EXPECT_EQ(plan.problem, c.problem) << c.label;
        EXPECT_EQ(plan.options, c.options) << c.label;
        EXPECT_EQ(plan.arguments, c.arguments) << c.label;
        EXPECT_EQ(plan.items, c.items) << c.label;
    }
}

TEST(QueueCommands, ResultTakesAFileNumber)
{
    struct Case {
        const char* word;
        std::size_t files;
        bool taken;
        std::size_t index;
    };
    const Case cases[] = {
        {"1", 10, true, 0},
        {"10", 10, true, 9},
        {"07", 10, true, 6},
        {"0", 10, false, 0},
        {"11", 10, false, 0},
        {"1", 0, false, 0},
        {"-1", 10, false, 0},
        {"+1", 10, false, 0},
        {" 1", 10, false, 0},
        {"1 ", 10, false, 0},
        {"1x", 10, false, 0},
        {"", 10, false, 0},
        {"18446744073709551617", 10, false, 0},
    };
    for (const Case& c : cases) {
        std::size_t index = 0;
        EXPECT_EQ(ReadFileNumber(c.word, c.files, index), c.taken) << "'" << c.word << "'";
        EXPECT_EQ(index, c.index) << "'" << c.word << "'";
    }
}

TEST(QueueCommands, DoWhatTheQueuesPhaseAllows)
{
    using A = QueueAction;
    using C = QueueCommand;
    const QueuePhase phases[] = {QueuePhase::Empty, QueuePhase::Gathering, QueuePhase::Background,
                                 QueuePhase::Ended};
    struct Row {
        QueueCommand command;
        QueueAction actions[4]; // by phase, in the order above
    };
    const Row rows[] = {
        {C::Add, {A::Run, A::Run, A::RefuseRunning, A::NewQueue}},
        {C::Start, {A::PushOk, A::Run, A::RefuseRunning, A::Restart}},
        {C::Wait, {A::PushOk, A::RefuseNotStarted, A::Run, A::PushEnded}},
        {C::Result, {A::Run, A::Run, A::Run, A::Run}},
        {C::Query, {A::Run, A::Run, A::Run, A::Run}},
    };
    for (const Row& row : rows) {
        for (int phase = 0; phase < 4; ++phase) {
            EXPECT_EQ(ActionFor(row.command, phases[phase]), row.actions[phase])
                << "command " << static_cast<int>(row.command) << ", phase " << phase;
        }
    }
}

} // namespace
