// The queue commands' words read as the queue takes them: options by the command's table
// (queue_options.h), and Add's file (its URL as its requests carry it, its destination in
// UTF-8, its own options), refused with the texts Download gives for the same words.
#ifndef INSTALLHELPER_QUEUE_WORDS_H
#define INSTALLHELPER_QUEUE_WORDS_H

#include "command_words.h"
#include "queue_entry.h"
#include "queue_options.h"

#include <string>
#include <vector>

// The option words (UTF-16, one option each) read by a command's table; false with the
// text (UTF-8) that stops the command.
bool ReadStartWords(const std::vector<std::wstring>& words, StartOptions& options, std::string& problemText);
bool ReadWaitWords(const std::vector<std::wstring>& words, WaitOptions& options, std::string& problemText);

// Add's words (options, URL, FILE) as a file of the queue: empty when it can be added, else
// the text (UTF-8) that refuses it.
std::string ReadQueueFile(const CommandWords& words, QueueFile& file);

#endif
