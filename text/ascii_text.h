// Blanks and letter case of ASCII text: protocol words, option names, device names. Bytes
// from 0x80 up are never letters or blanks here, whatever the code page.
#ifndef INSTALLHELPER_ASCII_TEXT_H
#define INSTALLHELPER_ASCII_TEXT_H

#include <string_view>

// The blanks inside an HTTP field value (SP and HTAB).
bool IsSpaceOrTab(char c);

// The blanks that separate words of an option text: SP, HTAB, CR and LF.
bool IsBlankOrLineBreak(char c);

// `text` without the spaces and tabs at either end.
std::string_view TrimSpaceAndTab(std::string_view text);

char AsciiLower(char c);

// Equal when ASCII letters are compared without their case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

#endif
