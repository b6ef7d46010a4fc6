// Which items of the installer's stack a plugin command takes. makensis pushes a command's
// words so that the first one is on top: `Download /silent URL FILE /END` leaves "/silent"
// on top and "/END" below FILE. A command takes its option words (each "/name" or
// "/name=value", as many as there are) from the top, then its arguments, then the words
// down to the first "/END" below them. Its words are those through that "/END"; without one
// on the stack they are its options and required arguments only, and an optional argument
// is taken only when "/END" marks where the command's words end, so the items below a
// command's own are never touched.
//
// A word that starts with "/" is never an argument, and a word between the last argument
// and "/END" belongs to no argument: either stops the command, which still pops every word
// through its "/END", so the script's own items below are where they were.
#ifndef INSTALLHELPER_PLUGIN_ARGUMENTS_H
#define INSTALLHELPER_PLUGIN_ARGUMENTS_H

#include "call_options.h"

#include <cstddef>
#include <string>
#include <vector>

enum class StackWord {
    Option, // "/name" or "/name=value": any word that starts with "/", but "/END"
    End,    // "/END", in any case
    Other,  // an argument: a URL, a path
};

StackWord ClassifyStackWord(const std::wstring& text);

struct ArgumentPlan {
    enum Problem {
        None,
        Missing,          // the stack or a "/END" ended before the required arguments did
        OptionAsArgument, // a word that starts with "/" where an argument belongs
        StrayWord,        // a word between the last argument and "/END"
    };
    Problem problem = None;
    std::size_t options = 0;   // option words on top
    std::size_t arguments = 0; // the arguments below them (Missing: those there are)
    std::size_t wrongWord = 0; // OptionAsArgument, StrayWord: the word named, counted from the top
    std::size_t items = 0;     // every item the command pops, its "/END" included
    bool end = false;          // a "/END" is among the items
};

// stack: the words from the top down, as many as there are, or through the first "/END".
// required: the arguments the command needs; optional: how many more it may take.
ArgumentPlan PlanArguments(const std::vector<StackWord>& stack, std::size_t required, std::size_t optional);

// The plugin's own option of Download and Unpack, beside the call's: /return=kind (the value
// in any case) makes the command push its result as one word pair "KIND CODE"
// (download/result_kind.h) in place of its text. The command takes its option words that
// name "return" (IsResultFormWord, UTF-8) out of those it hands to the call, and reads them
// here: a /return with another value, or a second one, is a problem of its words.
bool IsResultFormWord(const std::string& word);
OptionProblem ReadResultForm(const std::vector<std::string>& words, bool& kindWords);

#endif
