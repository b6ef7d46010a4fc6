// The string table compiled into portable code, for builds that have no resources
// (the native tests and tools). The DLL loads the same texts from its own resources.
#ifndef INSTALLHELPER_BUILTIN_STRINGS_H
#define INSTALLHELPER_BUILTIN_STRINGS_H

#include <cstddef>

struct BuiltInString {
    unsigned id;
    const char* text;
};

// The text of a string id, or nullptr when the table has no such id.
const char* FindBuiltInString(unsigned id);

// Every entry of the table, in the order written.
const BuiltInString* BuiltInStrings(std::size_t* count);

#endif
