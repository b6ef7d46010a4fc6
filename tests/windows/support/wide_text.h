// Text in the ANSI code page as UTF-16, and UTF-16 as UTF-8 or as the ANSI code page, for
// the paths and texts that the tests pass and compare.
#ifndef INSTALLHELPER_TESTS_WIDE_TEXT_H
#define INSTALLHELPER_TESTS_WIDE_TEXT_H

#include <string>

std::wstring WideFromAnsi(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);
// As the DLL shows a path in its lines: '?' for what the code page cannot hold, never a
// look-alike.
std::string AnsiFromWide(const std::wstring& text);
// Whether the ANSI code page has no character for `c` (not even a look-alike counts).
bool OutsideAnsiCodePage(wchar_t c);

#endif
