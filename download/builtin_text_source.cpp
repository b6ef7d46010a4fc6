/*
 * Returns the built-in text for an id, or an empty string when the lookup gives null.
 */
#include "builtin_text_source.h"

#include "builtin_strings.h"

std::string CBuiltInTextSource::LoadText(unsigned id) const
{
    const char* text = FindBuiltInString(id);
    return text != nullptr ? std::string(text) : std::string();
}
