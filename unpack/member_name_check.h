// Decides whether a member name from a pack file may be appended to a destination
// prefix. Names are outside input: only a plain relative path that stays below the prefix
// on Windows and on POSIX systems alike is accepted.
#ifndef INSTALLHELPER_MEMBER_NAME_CHECK_H
#define INSTALLHELPER_MEMBER_NAME_CHECK_H

#include <string_view>

enum class MemberNameProblem {
    None,
    Empty,
    AbsolutePath,        // leading slash or backslash: root, UNC, "\\?\" and "\\.\" forms
    Colon,               // drive letter ("C:") or alternate data stream ("file:stream")
    ControlCharacter,    // a byte below 0x20, NUL included
    ForbiddenCharacter,  // one of < > " | ? * that Windows forbids in names
    ParentComponent,     // a ".." component
    EmptyComponent,      // "a//b", ".", "...", or only the dots and blanks that Windows drops
    ReservedDeviceName,  // CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and with a superscript 1-3:
                         // bytes B9, B2, B3 in code page 1252), CONIN$, CONOUT$, any case
};

// The first problem found in `name`, or None for a safe name.
MemberNameProblem CheckMemberName(std::string_view name);

// A short English text for a problem, for messages of the pack tool.
const char* DescribeMemberNameProblem(MemberNameProblem problem);

#endif
