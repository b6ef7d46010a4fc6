/*
 * Expands strings.inc into one constant table and searches it from the start, so the first entry
 * wins if an id occurs twice.
 */
#include "builtin_strings.h"

namespace {

const BuiltInString kStrings[] = {
#define IH_STRING(id, symbol, text) {id, text},
#include "strings.inc"
#undef IH_STRING
};

} // namespace

const char* FindBuiltInString(unsigned id)
{
    for (const BuiltInString& entry : kStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

const BuiltInString* BuiltInStrings(std::size_t* count)
{
    *count = sizeof kStrings / sizeof kStrings[0];
    return kStrings;
}
