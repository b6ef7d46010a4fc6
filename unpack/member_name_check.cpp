#include "member_name_check.h"

#include "ascii_text.h"

#include <cstddef>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Windows drops trailing dots and blanks of every path component, so "..." and ". ." name
// the same directory as "" and "x." the same file as "x".
std::string_view WithoutTrailingDotsAndBlanks(std::string_view component)
{
    while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
        component.remove_suffix(1);
    }
    return component;
}

// Windows opens the device, not a file, for these names in any directory, with or without
// an extension ("nul.txt" is NUL too).
bool IsReservedDeviceName(std::string_view component)
{
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    static const char* const kFixedNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* reserved : kFixedNames) {
        if (EqualsIgnoringAsciiCase(base, reserved)) {
            return true;
        }
    }
    // The superscript digits one to three (bytes B9, B2, B3 in the Western code page) are
    // digits to the device-name rule too. Refused whatever code page the name is read in:
    // refusing a rare name is cheap, opening a port is not.
    const unsigned char last = base.size() == 4 ? static_cast<unsigned char>(base[3]) : 0;
    if ((last >= '1' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3) {
        const std::string_view stem = base.substr(0, 3);
        return EqualsIgnoringAsciiCase(stem, "COM") || EqualsIgnoringAsciiCase(stem, "LPT");
    }
    return false;
}

MemberNameProblem CheckComponent(std::string_view component)
{
    if (component == "..") {
        return MemberNameProblem::ParentComponent;
    }
    if (WithoutTrailingDotsAndBlanks(component).empty()) {
        return MemberNameProblem::EmptyComponent;
    }
    if (IsReservedDeviceName(WithoutTrailingDotsAndBlanks(component))) {
        return MemberNameProblem::ReservedDeviceName;
    }
    return MemberNameProblem::None;
}

} // namespace

MemberNameProblem CheckMemberName(std::string_view name)
{
    if (name.empty()) {
        return MemberNameProblem::Empty;
    }
    if (IsSeparator(name.front())) {
        return MemberNameProblem::AbsolutePath;
    }
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            return MemberNameProblem::ControlCharacter;
        }
        if (c == ':') {
            return MemberNameProblem::Colon;
        }
        if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
            return MemberNameProblem::ForbiddenCharacter;
        }
    }

    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        const MemberNameProblem problem = CheckComponent(name.substr(start, end - start));
        if (problem != MemberNameProblem::None) {
            return problem;
        }
        start = end + 1;
    }
    return MemberNameProblem::None;
}

const char* DescribeMemberNameProblem(MemberNameProblem problem)
{
    switch (problem) {
    case MemberNameProblem::None:
        return "safe";
    case MemberNameProblem::Empty:
        return "the name is empty";
    case MemberNameProblem::AbsolutePath:
        return "the name begins with a path separator (an absolute or network path)";
    case MemberNameProblem::Colon:
        return "the name holds a colon (a drive letter or an alternate data stream)";
    case MemberNameProblem::ControlCharacter:
        return "the name holds a control character";
    case MemberNameProblem::ForbiddenCharacter:
        return "the name holds a character that Windows forbids in file names (< > \" | ? *)";
    case MemberNameProblem::ParentComponent:
        return "a path component is \"..\", which leads out of the destination";
    case MemberNameProblem::EmptyComponent:
        return "a path component is empty or only dots and blanks, which Windows drops";
    case MemberNameProblem::ReservedDeviceName:
        return "a path component is a reserved Windows device name (CON, PRN, AUX, NUL, "
               "COM1-9, LPT1-9, the same with a superscript 1-3, CONIN$, CONOUT$)";
    }
    return "unknown problem";
}
