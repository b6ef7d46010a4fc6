// The benchmarks' baseline: what any WinINet program does to fetch a URL into a file, with
// the DLL's request flags, reads of a given size, and nothing shown.
#ifndef INSTALLHELPER_BENCH_BARE_DOWNLOAD_H
#define INSTALLHELPER_BENCH_BARE_DOWNLOAD_H

#include <windows.h>

#include <string>

// Fetches url (status 200 only) into dest with blockSize reads; with flush, the file is
// flushed to the disk at the end. False, with the reason on stderr under `who`, on any
// failure; bytes: what was written.
bool DownloadBare(const char* who, const std::string& url, const std::string& dest, DWORD blockSize, bool flush,
                  unsigned long long& bytes);

#endif
