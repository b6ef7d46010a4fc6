// The stable names of the texts that the download's dialog and boxes, the unpack's lines
// and its "Setup" box show: the names a text table (text_table.h) gives translations under,
// and the Name column of docs/messages.md.
#ifndef INSTALLHELPER_TEXT_NAMES_H
#define INSTALLHELPER_TEXT_NAMES_H

#include <cstddef>
#include <string>

struct TextName {
    unsigned id;      // the string-table id
    const char* name; // lower case, words joined by '.' and '_'
};

// Every named text, in the order of docs/messages.md.
const TextName* TextNames(std::size_t* count);

// The string-table id named `name` (exactly, in lower case); false when no text has it.
bool FindTextId(const std::string& name, unsigned& id);

#endif
