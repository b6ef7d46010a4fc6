/*
 * Reads one setting from the process environment; an unset variable and an empty one give the same
 * answer.
 */
#include "environment.h"

#include <cstdlib>

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
