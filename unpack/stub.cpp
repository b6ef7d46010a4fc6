/*
 * Both operations only test that the pack opens for reading and writing, and extract nothing.
 */
#include "unpack_operations.h"
int UnpackToPrefix(const char* p, const char*, std::FILE*) { std::FILE* f = std::fopen(p, "r+b"); if (!f) return 0; std::fclose(f); return 1; }
int UnpackToTwoPrefixes(const char* p, const char* a, const char*, std::FILE* l, CCannotWriteNotifier&) { return UnpackToPrefix(p, a, l); }
