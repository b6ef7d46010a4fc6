#include "member_name_encoding.h"

#include "text_codec.h"

#include <cstdio>

namespace {

std::string Escaped(const char* format, unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

bool IsControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// Without a known encoding: ASCII as it is, everything else as bytes.
std::string BytesForTerminal(const std::string& stored)
{
    std::string shown;
    for (const char c : stored) {
        const unsigned char byte = static_cast<unsigned char>(c);
        shown += IsControl(byte) || byte >= 0x80 ? Escaped("\\x%02lX", byte) : std::string(1, c);
    }
    return shown;
}

bool IsDoubleByteCodePage(unsigned codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The characters that Windows reads from `bytes`. In a code page of one byte a character,
// Windows maps each byte on its own: a base letter and a combining mark stay two
// characters (code pages 1255 and 1258 have such marks), where a C library may combine
// them into one. Reading byte by byte gives what the installed file will be named.
bool DecodeAsWindowsReads(unsigned codePage, const std::string& bytes, std::u32string& text)
{
    if (IsDoubleByteCodePage(codePage)) {
        return DecodeCodePage(codePage, bytes, text);
    }
    text.clear();
    for (const char byte : bytes) {
        std::u32string one;
        if (!DecodeCodePage(codePage, std::string(1, byte), one)) {
            return false;
        }
        text += one;
    }
    return true;
}

} // namespace

bool IsAnsiCodePage(unsigned codePage)
{
    switch (codePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return true;
    default:
        return codePage >= 1250 && codePage <= 1258;
    }
}

bool HasBytesFrom0x80(const std::string& name)
{
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

NameConversionProblem ConvertNameToCodePage(const std::string& name, unsigned codePage, std::string& stored)
{
    std::u32string text;
    if (!DecodeSystemText(SystemText::FileNames, name, text)) {
        return NameConversionProblem::NotFileNameText;
    }
    std::u32string readBack;
    std::string spelledBack;
    if (!EncodeCodePage(codePage, text, stored) || !DecodeAsWindowsReads(codePage, stored, readBack) ||
        readBack != text ||
        !EncodeSystemText(SystemText::FileNames, readBack, spelledBack) || spelledBack != name) {
        return NameConversionProblem::NotInCodePage;
    }
    return NameConversionProblem::None;
}

std::string NameForTerminal(const std::string& stored, unsigned codePage)
{
    std::u32string text;
    if (codePage == 0 || !DecodeAsWindowsReads(codePage, stored, text)) {
        return BytesForTerminal(stored);
    }
    std::string shown;
    for (const char32_t c : text) {
        std::string bytes;
        if (IsControl(c)) {
            shown += Escaped("\\x%02lX", c);
        } else if (EncodeSystemText(SystemText::Terminal, std::u32string(1, c), bytes)) {
            shown += bytes;
        } else {
            shown += Escaped(c > 0xFFFF ? "\\U%08lX" : "\\u%04lX", c);
        }
    }
    return shown;
}
