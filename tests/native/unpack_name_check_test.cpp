// The member name check: which names may be appended to a destination prefix, and why
// each refused one is refused.
#include "member_name_check.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The generator passed last to each instantiation names the tests. googletest accepts just
// letters, digits and underscores there, without duplicates in a suite, and the labels keep to
// that.
struct NameCase {
    const char* label;
    // A std::string rather than a char pointer, so that a name with a NUL inside keeps its full
    // length.
    std::string name;
    MemberNameProblem problem;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.label;
}

class MemberNameCheckTest : public testing::TestWithParam<NameCase> {};

// The exact reason is compared, not just refusal, so a name that breaks several rules also pins
// which one is reported.
TEST_P(MemberNameCheckTest, GivesTheReason)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(CheckMemberName(c.name), c.problem) << "name: " << c.name;
}

using P = MemberNameProblem;

// Near misses of the refusal rules. COM needs one digit from 1 to 9, so COM, COM0 and COM10 pass.
// Dots are harmless while something else is left in the component, as in "..a" and "readme.". The
// byte 0xE9 is negative where char is signed, so a plain comparison with 0x20 would wrongly take
// it for a control character.
INSTANTIATE_TEST_SUITE_P(
    Safe, MemberNameCheckTest,
    testing::Values(
        NameCase{"Plain", "readme.txt", P::None},
        NameCase{"SlashSubdirectory", "sub/readme.txt", P::None},
        NameCase{"BackslashSubdirectory", "sub\\dir\\setup.ini", P::None},
        NameCase{"DotsInsideName", "a..b", P::None},
        NameCase{"LeadingDots", "..a", P::None},
        NameCase{"HiddenFile", ".profile", P::None},
        NameCase{"TrailingDot", "readme.", P::None},
        NameCase{"DeviceNameAsPrefix", "console.txt", P::None},
        NameCase{"DeviceNameAsSuffix", "myCON", P::None},
        NameCase{"ComWithoutDigit", "COM", P::None},
        NameCase{"ComZero", "COM0", P::None},
        NameCase{"ComTen", "COM10", P::None},
        NameCase{"AnsiBytes", "caf\xe9.txt", P::None},
        NameCase{"Dollar", "CONIN$x", P::None}),
    unpack_test::CaseLabel());

// A leading separator wins over later findings: the name starting with two backslashes and a
// question mark also holds a colon, yet counts as absolute. Components are judged from the left,
// so "sub\..//evil.txt" reports the parent before the empty one. A component of nothing but dots
// and blanks, other than "..", counts as empty. Device names are matched in each component,
// ignoring case, extensions and blanks before the dot, as "con .txt" shows. The explicit length 3
// keeps the NUL and what follows it. The last row passes on purpose: 0xB4 is not one of the
// superscript digits.
INSTANTIATE_TEST_SUITE_P(
    Hostile, MemberNameCheckTest,
    testing::Values(
        NameCase{"Empty", "", P::Empty},
        NameCase{"Parent", "..", P::ParentComponent},
        NameCase{"ParentSlash", "../evil.txt", P::ParentComponent},
        NameCase{"ParentBackslash", "..\\evil.txt", P::ParentComponent},
        NameCase{"ParentInside", "sub/../../evil.txt", P::ParentComponent},
        NameCase{"ParentMixed", "sub\\..//evil.txt", P::ParentComponent},
        NameCase{"ParentLast", "sub/..", P::ParentComponent},
        NameCase{"ThreeDots", ".../evil.txt", P::EmptyComponent},
        NameCase{"DotsAndBlank", "sub/. ./evil.txt", P::EmptyComponent},
        NameCase{"ParentWithTrailingDot", "sub/.../evil.txt", P::EmptyComponent},
        NameCase{"CurrentDirectory", "./evil.txt", P::EmptyComponent},
        NameCase{"DoubleSlash", "sub//evil.txt", P::EmptyComponent},
        NameCase{"TrailingSlash", "sub/", P::EmptyComponent},
        NameCase{"TrailingBackslash", "sub\\", P::EmptyComponent},
        NameCase{"RootSlash", "/etc/evil", P::AbsolutePath},
        NameCase{"RootBackslash", "\\Windows\\evil.dll", P::AbsolutePath},
        NameCase{"Unc", "\\\\server\\share\\evil", P::AbsolutePath},
        NameCase{"UncSlashes", "//server/share/evil", P::AbsolutePath},
        NameCase{"Device", "\\\\.\\PhysicalDrive0", P::AbsolutePath},
        NameCase{"LongPath", "\\\\?\\C:\\evil", P::AbsolutePath},
        NameCase{"DriveAbsolute", "C:\\evil.txt", P::Colon},
        NameCase{"DriveRelative", "C:evil.txt", P::Colon},
        NameCase{"AlternateStream", "readme.txt:hidden", P::Colon},
        NameCase{"StreamType", "readme.txt::$DATA", P::Colon},
        NameCase{"Nul", std::string("a\0b", 3), P::ControlCharacter},
        NameCase{"Escape", "a\x1b[2Jb", P::ControlCharacter},
        NameCase{"Bell", "a\x07", P::ControlCharacter},
        NameCase{"Less", "a<b", P::ForbiddenCharacter},
        NameCase{"Greater", "a>b", P::ForbiddenCharacter},
        NameCase{"Quote", "a\"b", P::ForbiddenCharacter},
        NameCase{"Pipe", "a|b", P::ForbiddenCharacter},
        NameCase{"Question", "a?b", P::ForbiddenCharacter},
        NameCase{"Star", "*.txt", P::ForbiddenCharacter},
        NameCase{"Con", "CON", P::ReservedDeviceName},
        NameCase{"ConLowerCase", "con", P::ReservedDeviceName},
        NameCase{"ConWithExtension", "Con.txt", P::ReservedDeviceName},
        NameCase{"ConTwoExtensions", "con.tar.gz", P::ReservedDeviceName},
        NameCase{"ConTrailingDot", "con.", P::ReservedDeviceName},
        NameCase{"ConBlankBeforeExtension", "con .txt", P::ReservedDeviceName},
        NameCase{"Prn", "prn", P::ReservedDeviceName},
        NameCase{"Aux", "sub/aux.h", P::ReservedDeviceName},
        NameCase{"NulDevice", "NUL", P::ReservedDeviceName},
        NameCase{"Com1", "COM1", P::ReservedDeviceName},
        NameCase{"Com9", "com9.log", P::ReservedDeviceName},
        NameCase{"Lpt1", "lpt1", P::ReservedDeviceName},
        NameCase{"Lpt9", "LPT9.txt", P::ReservedDeviceName},
        NameCase{"ConIn", "CONIN$", P::ReservedDeviceName},
        NameCase{"ConOut", "conout$.txt", P::ReservedDeviceName},
        NameCase{"DeviceAsDirectory", "nul/readme.txt", P::ReservedDeviceName},
        NameCase{"DeviceInBackslashPath", "sub\\com1\\x", P::ReservedDeviceName},
        // Superscript one, two and three in the Western code page are digits to Windows here.
        NameCase{"ComSuperscriptOne", "COM\xB9", P::ReservedDeviceName},
        NameCase{"ComSuperscriptTwo", "com\xB2.txt", P::ReservedDeviceName},
        NameCase{"LptSuperscriptThree", "sub/LPT\xB3", P::ReservedDeviceName},
        NameCase{"LptSuperscriptThreeTrailingDot", "lpt\xB3.", P::ReservedDeviceName},
        NameCase{"ComOtherHighByte", "COM\xB4", P::None}),
    unpack_test::CaseLabel());

// The list is kept by hand: a problem added to the enumeration is not tested until it is added
// here too.
TEST(MemberNameCheck, DescribesEveryProblem)
{
    for (const MemberNameProblem problem :
         {P::Empty, P::AbsolutePath, P::Colon, P::ControlCharacter, P::ForbiddenCharacter,
          P::ParentComponent, P::EmptyComponent, P::ReservedDeviceName}) {
        const std::string text = DescribeMemberNameProblem(problem);
        // Sharing the text of None would make a refusal read like a pass. Whether two problems
        // share a text is not compared.
        EXPECT_NE(text, DescribeMemberNameProblem(P::None));
        // This text must not come back for a listed problem, so each needs a description of its
        // own.
        EXPECT_NE(text, "unknown problem");
    }
}

} // namespace
