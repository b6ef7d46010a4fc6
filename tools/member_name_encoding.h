// Member names and the Windows code page they are stored in. The DLL reads a member name
// in the ANSI code page of the machine it runs on, so bytes of 0x80 and above mean
// characters only together with a code page. `pack create` stores such a name only in the
// code page it is told (--code-page N), converted exactly from the system's file-name
// encoding; `pack list` shows it in the terminal's encoding when it is told the same.
#ifndef INSTALLHELPER_MEMBER_NAME_ENCODING_H
#define INSTALLHELPER_MEMBER_NAME_ENCODING_H

#include <string>

// The code pages that Windows uses as its ANSI code page: 874, 932, 936, 949, 950 and
// 1250 to 1258. Each keeps ASCII as it is, as the pack format needs.
bool IsAnsiCodePage(unsigned codePage);

bool HasBytesFrom0x80(const std::string& name);

enum class NameConversionProblem {
    None,
    NotFileNameText, // the name is not valid in the system's file-name encoding
    NotInCodePage,   // a character that the code page cannot hold exactly
};

// The bytes that store `name` (as the file system spells it) in `codePage`. Exact: read
// back in the code page as Windows reads them they give `name` again, so a best-fit or
// lossy conversion fails, and so does a letter that the code page holds only as a base
// letter and a combining mark (Windows would name the file with the two).
NameConversionProblem ConvertNameToCodePage(const std::string& name, unsigned codePage, std::string& stored);

// A stored name for a listing on the terminal, in the characters Windows reads from it. Names are outside input: control
// characters (C0, DEL, C1) and, without a code page (0) or when the name is not text of
// it, every byte of 0x80 and above are shown as \xNN; a character the terminal cannot show
// as \uNNNN (\UNNNNNNNN beyond the 16-bit range).
std::string NameForTerminal(const std::string& stored, unsigned codePage);

#endif
