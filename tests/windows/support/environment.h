// The settings the test scripts hand the Windows test programs through the environment.
#ifndef INSTALLHELPER_TESTS_ENVIRONMENT_H
#define INSTALLHELPER_TESTS_ENVIRONMENT_H

#include <string>

// The variable's value; empty when it is not set.
std::string Environment(const char* name);

#endif
