// The text conversions of text_codec.h through the system's own: MultiByteToWideChar and
// WideCharToMultiByte, with Unicode as UTF-16 in between. Best-fit mapping, which turns
// "ł" into "l" and "Ω" into "O", is switched off, and a conversion that needs the default
// character fails.
#include "text_codec.h"

#include "utf_text.h"

#include <windows.h>

namespace {

UINT SystemCodePage(SystemText encoding)
{
    if (encoding == SystemText::Terminal) {
        // A console shows bytes in its own output code page (an OEM one by default);
        // a pipe or a file gets what narrow programs write: the ANSI code page.
        HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0;
        if (output != nullptr && output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &mode)) {
            const UINT console = ::GetConsoleOutputCP();
            if (console != 0) {
                return console;
            }
        }
    }
    return ::GetACP();
}

bool ToUtf16(UINT codePage, const std::string& bytes, std::wstring& wide)
{
    wide.clear();
    if (bytes.empty()) {
        return true;
    }
    const int length = static_cast<int>(bytes.size());
    const int units = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (units <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(units));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, &wide[0], units) == units;
}

bool FromUtf16Once(UINT codePage, const std::wstring& wide, std::string& bytes)
{
    bytes.clear();
    if (wide.empty()) {
        return true;
    }
    // UTF-8 takes neither flag nor default character: invalid input is its only failure.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int length = static_cast<int>(wide.size());
    const int size = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    return ::WideCharToMultiByte(codePage, flags, wide.data(), length, &bytes[0], size, nullptr, usedDefaultOut) ==
               size &&
           !usedDefault;
}

// Exact only: the bytes must also convert back to the same text.
bool FromUtf16(UINT codePage, const std::wstring& wide, std::string& bytes)
{
    std::wstring back;
    return FromUtf16Once(codePage, wide, bytes) && ToUtf16(codePage, bytes, back) && back == wide;
}

bool Utf16ToCodePoints(const std::wstring& wide, std::u32string& text)
{
    text.clear();
    std::uint32_t c = 0;
    for (std::size_t i = 0; i < wide.size();) {
        if (!ReadUtf16Char(wide.data(), wide.size(), i, c)) {
            return false; // a lone surrogate is no character
        }
        text.push_back(c);
    }
    return true;
}

bool CodePointsToUtf16(const std::u32string& text, std::wstring& wide)
{
    wide.clear();
    for (const char32_t c : text) {
        if (!IsUnicodeCharacter(c)) {
            return false;
        }
        AppendUtf16Char(c, wide);
    }
    return true;
}

bool Decode(UINT codePage, const std::string& bytes, std::u32string& text)
{
    std::wstring wide;
    return ToUtf16(codePage, bytes, wide) && Utf16ToCodePoints(wide, text);
}

bool Encode(UINT codePage, const std::u32string& text, std::string& bytes)
{
    std::wstring wide;
    return CodePointsToUtf16(text, wide) && FromUtf16(codePage, wide, bytes);
}

} // namespace

const char* FileNameEncodingName()
{
    return "text of the ANSI code page";
}

bool CodePageIsAvailable(unsigned codePage)
{
    return ::IsValidCodePage(codePage) != FALSE;
}

bool DecodeCodePage(unsigned codePage, const std::string& bytes, std::u32string& text)
{
    return Decode(codePage, bytes, text);
}

bool EncodeCodePage(unsigned codePage, const std::u32string& text, std::string& bytes)
{
    return Encode(codePage, text, bytes);
}

bool DecodeSystemText(SystemText encoding, const std::string& bytes, std::u32string& text)
{
    return Decode(SystemCodePage(encoding), bytes, text);
}

bool EncodeSystemText(SystemText encoding, const std::u32string& text, std::string& bytes)
{
    return Encode(SystemCodePage(encoding), text, bytes);
}

bool ArgumentsArrivedExactly()
{
    // The narrow arguments are the command line converted to the ANSI code page: they are
    // exact when the whole command line converts without a best fit or a default character.
    const std::wstring commandLine = ::GetCommandLineW();
    std::string converted;
    return FromUtf16(::GetACP(), commandLine, converted);
}
