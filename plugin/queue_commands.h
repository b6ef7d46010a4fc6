// The words and the order of the queue's plugin commands:
//   installhelper_nsis::Add [/option ...] URL FILE /END
//   installhelper_nsis::Start [/option ...] /END
//   installhelper_nsis::Wait [/page|/popup|/silent] /END
//   installhelper_nsis::Result N
//   installhelper_nsis::Query
// Add, Start and Wait take their words as Download does (plugin_arguments.h): options on
// top, one a word, then the arguments, down to the first "/END". Result takes exactly one
// word, N, and Query none: neither looks further down the stack, so a script's own items
// there stay whatever they hold.
#ifndef INSTALLHELPER_QUEUE_COMMANDS_H
#define INSTALLHELPER_QUEUE_COMMANDS_H

#include "plugin_arguments.h"

#include <cstddef>
#include <string>
#include <vector>

enum class QueueCommand { Add, Start, Wait, Result, Query };

// The command's words on the stack (the words from the top down, as PlanArguments takes
// them). Result: a word that starts with "/" where N belongs is OptionAsArgument, a "/END"
// Missing; either is popped.
ArgumentPlan PlanQueueCommand(QueueCommand command, const std::vector<StackWord>& stack);

// Result's N: a decimal number from 1 to the queue's file count, nothing else around it.
// index: N - 1.
bool ReadFileNumber(const std::string& word, std::size_t files, std::size_t& index);

// Where the plugin's one queue stands.
enum class QueuePhase {
    Empty,      // nothing added since the plugin was loaded
    Gathering,  // files added, not started
    Background, // started with /background and not yet waited for to its end
    Ended,      // Start (or Wait) has returned its result
};

// What a command does in a phase.
enum class QueueAction {
    Run,           // the command's own work
    PushOk,        // nothing to do: "OK" (Start or Wait with no file at all)
    NewQueue,      // Add after an end: the ended queue goes (files, results), a new one begins
    Restart,       // Start after an end: the files that did not end Done run again
    PushEnded,     // Wait after the end: the ended queue's result once more
    RefuseRunning, // Add or Start while the background queue runs: a usage result
    RefuseNotStarted, // Wait before Start: a usage result
};

// The table:             Empty       Gathering         Background     Ended
//   Add                  Run         Run               RefuseRunning  NewQueue
//   Start                PushOk      Run               RefuseRunning  Restart
//   Wait                 PushOk      RefuseNotStarted  Run            PushEnded
//   Result, Query        Run         Run               Run            Run
// (A Start without /background returns only at the end, so no command meets it running.)
QueueAction ActionFor(QueueCommand command, QueuePhase phase);

#endif
