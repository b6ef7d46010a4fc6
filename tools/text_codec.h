// The system's own text conversions, as the pack tool needs them for member names: between
// a Windows code page and Unicode, and between Unicode and this system's encodings of file
// names and of the terminal. Every conversion is exact or fails: no best-fit look-alikes,
// no replacement characters. One implementation per platform, posix/text_codec.cpp (iconv)
// and win/text_codec.cpp (MultiByteToWideChar, WideCharToMultiByte), so that this header
// and the code that uses it stay portable.
#ifndef INSTALLHELPER_TEXT_CODEC_H
#define INSTALLHELPER_TEXT_CODEC_H

#include <string>

// This system's encodings.
enum class SystemText {
    // File names and command-line arguments: UTF-8 on Linux; on Windows the ANSI code
    // page, in which a narrow main() and fopen() get them.
    FileNames,
    // The terminal (standard output): on Linux the character set of the C library's
    // locale, UTF-8 for the plain C or POSIX locale; on Windows the console's output code
    // page, or the ANSI code page when the output is not a console.
    Terminal,
};

// The file-name encoding for messages: "UTF-8", or "text of the ANSI code page".
const char* FileNameEncodingName();

// Whether the system can convert to and from Windows code page `codePage`.
bool CodePageIsAvailable(unsigned codePage);

bool DecodeCodePage(unsigned codePage, const std::string& bytes, std::u32string& text);
bool EncodeCodePage(unsigned codePage, const std::u32string& text, std::string& bytes);
bool DecodeSystemText(SystemText encoding, const std::string& bytes, std::u32string& text);
bool EncodeSystemText(SystemText encoding, const std::u32string& text, std::string& bytes);

// False when the program's arguments did not reach it exactly: on Windows, a narrow main()
// gets them converted to the ANSI code page, and a character that the code page cannot hold
// arrives as a look-alike ("l" for "ł") or as "?". Always true elsewhere.
bool ArgumentsArrivedExactly();

#endif
