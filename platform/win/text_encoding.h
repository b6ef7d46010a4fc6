// Conversions between UTF-16 and 8-bit text in a code page, as the system makes them. The
// texts the DLL shows are UTF-8 inside (std::string) and UTF-16 at the window; the ANSI code
// page is only the 8-bit calls' edge (their arguments, GetLastErrorTextA, standard output).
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

// The lossless pair for shown texts: UTF-8 to UTF-16 and back.
inline std::wstring WideFromUtf8(const std::string& text)
{
    return WideFromText(text, CP_UTF8);
}
inline std::string Utf8FromWide(const std::wstring& text)
{
    return TextFromWide(text, CP_UTF8);
}

// 8-bit text of the ANSI code page (an 8-bit caller's, a client's A call) as UTF-8.
std::string Utf8FromAnsi(const std::string& text);

#endif
