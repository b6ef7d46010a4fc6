#include "queue_commands.h"

#include "decimal_number.h"

#include <cstdint>

ArgumentPlan PlanQueueCommand(QueueCommand command, const std::vector<StackWord>& stack)
{
    switch (command) {
    case QueueCommand::Add:
        return PlanArguments(stack, 2, 0);
    case QueueCommand::Start:
    case QueueCommand::Wait:
        return PlanArguments(stack, 0, 0);
    case QueueCommand::Query:
        return ArgumentPlan();
    case QueueCommand::Result:
        break;
    }
    ArgumentPlan plan;
    if (stack.empty()) {
        plan.problem = ArgumentPlan::Missing;
        return plan;
    }
    plan.items = 1;
    switch (stack.front()) {
    case StackWord::Other:
        plan.arguments = 1;
        break;
    case StackWord::End:
        plan.problem = ArgumentPlan::Missing;
        plan.end = true;
        break;
    case StackWord::Option:
        plan.problem = ArgumentPlan::OptionAsArgument;
        break;
    }
    return plan;
}

bool ReadFileNumber(const std::string& word, std::size_t files, std::size_t& index)
{
    std::size_t position = 0;
    std::uint64_t number = 0;
    if (!ReadDecimal(word, position, number) || position != word.size() || number == 0 || number > files) {
        return false;
    }
    index = static_cast<std::size_t>(number - 1);
    return true;
}

QueueAction ActionFor(QueueCommand command, QueuePhase phase)
{
    using A = QueueAction;
    // By phase, in QueuePhase's order: Empty, Gathering, Background, Ended.
    static const QueueAction kAdd[] = {A::Run, A::Run, A::RefuseRunning, A::NewQueue};
    static const QueueAction kStart[] = {A::PushOk, A::Run, A::RefuseRunning, A::Restart};
    static const QueueAction kWait[] = {A::PushOk, A::RefuseNotStarted, A::Run, A::PushEnded};
    const int column = static_cast<int>(phase);
    switch (command) {
    case QueueCommand::Add:
        return kAdd[column];
    case QueueCommand::Start:
        return kStart[column];
    case QueueCommand::Wait:
        return kWait[column];
    case QueueCommand::Result:
    case QueueCommand::Query:
        break;
    }
    return A::Run;
}
