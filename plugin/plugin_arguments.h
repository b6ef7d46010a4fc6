// Which items of the installer's stack a plugin command takes. makensis pushes a command's
// words so that the first one is on top: `Download /silent URL FILE /END` leaves "/silent"
// on top and "/END" below FILE. A command takes its option words (each "/name" or
// "/name=value") from the top, then its arguments, then a "/END" that follows them; an
// optional argument is taken only when "/END" comes right after it, so the items below a
// command's own are never touched.
#ifndef INSTALLHELPER_PLUGIN_ARGUMENTS_H
#define INSTALLHELPER_PLUGIN_ARGUMENTS_H

#include <cstddef>
#include <string>
#include <vector>

enum class StackWord {
    Option, // "/name" or "/name=value"
    End,    // "/END", in any case
    Other,  // an argument: a URL, a path
};

StackWord ClassifyStackWord(const std::wstring& text);

struct ArgumentPlan {
    std::size_t options = 0;    // option words on top
    std::size_t arguments = 0;  // the arguments below them
    bool end = false;           // a "/END" below the arguments, taken as well
    bool complete = false;      // every required argument is there
    // Items to pop: the options, the arguments and the "/END".
    std::size_t Items() const { return options + arguments + (end ? 1 : 0); }
};

// stack: the words from the top down, as many as there are (or as many as may matter).
// required: the arguments the command needs; optional: how many more it may take.
ArgumentPlan PlanArguments(const std::vector<StackWord>& stack, std::size_t required, std::size_t optional);

#endif
