// A command's words as the installer's stack holds them, popped by the plan of
// plugin_arguments.h (or queue_commands.h), and what the plugin knows of the installer as
// a command runs: its silent flag, its window, SetDetailsPrint's choice. Texts are UTF-8.
#ifndef INSTALLHELPER_COMMAND_WORDS_H
#define INSTALLHELPER_COMMAND_WORDS_H

#include "plugin_arguments.h"
#include "plugin_stack.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <cstddef>
#include <string>
#include <vector>

struct CommandWords {
    std::vector<std::wstring> options; // one option a word, the call's
    bool kindWords = false;            // /return=kind, the plugin's own option
    std::string formProblem;           // why the /return option stops the command; empty: none
    std::vector<PluginText> arguments;
    ArgumentPlan::Problem problem = ArgumentPlan::None;
    std::string wrongWord; // the word out of place, for OptionAsArgument and StrayWord
};

// The stack's words from the top down through the first "/END", classified.
std::vector<StackWord> PeekStackKinds();
// Pops the words the plan takes. takeForm: the plugin's own /return words are read apart
// from the call's options (Download, Unpack); else they stay among them (the queue's
// commands read /return=kind in their own tables).
CommandWords PopPlannedWords(const ArgumentPlan& plan, bool takeForm);
// Download's and Unpack's words: options, `required` arguments and up to `optional` more.
CommandWords PopCommandWords(std::size_t required, std::size_t optional);

// Why the command's words cannot be run, with the command's usage (usageId); empty when
// they can. names: the required arguments' names.
std::string UsageProblem(const CommandWords& words, const char* const* names, UINT usageId);

// Runs a command and pushes its one result; where it could not even build one (no memory),
// a text taken from the string table into a buffer of its own.
using CommandRun = std::string (*)(HWND parent, const extra_parameters* extra);
void PushCommandResult(CommandRun run, HWND parent, const extra_parameters* extra);

bool InstallerIsSilent(const extra_parameters* extra);
// SetDetailsPrint's choice, for the lines in the details list.
int DetailsPrintFlags(const extra_parameters* extra);
// The installer's window, when it has one: none in .onInit, or in a silent install.
HWND OwnerWindow(HWND parent, bool silent);

// The option words in UTF-8, as the option tables read them; false when a word holds an
// unpaired surrogate, which is no text.
bool Utf8OptionWords(const std::vector<std::wstring>& words, std::vector<std::string>& utf8);

#endif
