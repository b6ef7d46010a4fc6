// Conversions between UTF-16 and 8-bit text in a code page, as the system makes them.
#ifndef INSTALLHELPER_TEXT_ENCODING_H
#define INSTALLHELPER_TEXT_ENCODING_H

#include <windows.h>

#include <string>

// The code page that the 8-bit file functions (CreateFileA, fopen) read paths in: the ANSI
// code page, or the OEM one after SetFileApisToOEM.
UINT FileApiCodePage();

// `text` in `codePage` as UTF-16. Bytes that are no character of the code page come out as
// the system maps them.
std::wstring WideFromText(const std::string& text, UINT codePage);

// UTF-16 as text in `codePage` (CP_UTF8 included). A character that the code page cannot
// hold becomes '?', never a look-alike; lossy, when given, says whether any did. As UTF-8,
// text with an unpaired surrogate is no text: it gives an empty result and counts as lossy.
std::string TextFromWide(const std::wstring& text, UINT codePage, bool* lossy = nullptr);

// Whether `text` is well-formed UTF-16 (every surrogate paired).
bool IsWellFormedWide(const std::wstring& text);

#endif
