// Unpack and UnpackMultipaths through the real DLL, called by a host program whose
// standard output the test reads through a pipe, as an installer's log window would.
#include "child_process.h"
#include "scratch_folder.h"
#include "test_pack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const std::vector<Member> kWorkedExample = {
    {"readme.txt", "Read me now."},
    {"setup.ini", "[ok]\n"},
};

TEST(UnpackExportTest, WorkedExamplePrintsItsLinesAndWritesItsFiles)
{
    CScratchFolder scratch;
    std::string pack = scratch.Path("example.pak");
    WriteWholeFile(pack, BuildPack(kWorkedExample));
    ASSERT_EQ(ReadWholeFile(pack).size(), 377u);
    CScratchFolder out;

    ChildRun run = RunChild("ih_host.exe", {"unpack", pack, out.Prefix()});

    EXPECT_EQ(run.output, Crlf("Preparing to unpack 2 files\n"
                          "Unpacking " + out.Path("readme.txt") + " (12 bytes) OK, written=12 bytes\n"
                          "Unpacking " + out.Path("setup.ini") + " (5 bytes) OK, written=5 bytes\n"
                          "Unpack result: 1\n"));
    EXPECT_EQ(ReadWholeFile(out.Path("readme.txt")), "Read me now.");
    EXPECT_EQ(ReadWholeFile(out.Path("setup.ini")), "[ok]\n");
    EXPECT_TRUE(run.boxes.empty());
}

TEST(UnpackExportTest, MultipathsSendsTheFirstMemberToItsOwnPrefix)
{
    CScratchFolder scratch;
    std::string pack = scratch.Path("example.pak");
    WriteWholeFile(pack, BuildPack(kWorkedExample));
    CScratchFolder first;
    CScratchFolder other;

    ChildRun run = RunChild("ih_host.exe", {"multipaths", pack, first.Prefix(), other.Prefix()});

    EXPECT_EQ(run.output, Crlf("Preparing to unpack 2 files\n"
                          "Unpacking " + first.Path("readme.txt") + " (12 bytes)OK, written=12 bytes\n"
                          "Unpacking " + other.Path("setup.ini") + " (5 bytes)OK, written=5 bytes\n"
                          "UnpackMultipaths result: 1\n"));
    EXPECT_EQ(ReadWholeFile(first.Path("readme.txt")), "Read me now.");
    EXPECT_EQ(ReadWholeFile(other.Path("setup.ini")), "[ok]\n");
    EXPECT_FALSE(FileExists(first.Path("setup.ini")));
}

// A member that cannot be written brings up the "Setup" box: no icon, no owner, the
// text with two blanks after the first full stop. The lines before it have reached the
// pipe by the time the box shows, and the next member still comes out right.
TEST(UnpackExportTest, MultipathsShowsTheSetupBoxForAMemberThatCannotBeWritten)
{
    CScratchFolder scratch;
    std::string pack = scratch.Path("three.pak");
    WriteWholeFile(pack, BuildPack({{"a.txt", "first"}, {"missing\\b.txt", "second"}, {"c.txt", "third"}}));
    CScratchFolder first;
    CScratchFolder other;
    std::string blocked = other.Path("missing\\b.txt");

    ChildRun run = RunChild("ih_host.exe", {"multipaths", pack, first.Prefix(), other.Prefix()});

    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Setup");
    EXPECT_EQ(run.boxes[0].text,
              "Cannot write file: " + blocked + ".  Please quit all applications and rerun this installation.");
    EXPECT_FALSE(run.boxes[0].hasIcon);
    EXPECT_FALSE(run.boxes[0].hasOwner);
    EXPECT_EQ(run.boxes[0].outputBefore, Crlf("Preparing to unpack 3 files\n"
                                         "Unpacking " + first.Path("a.txt") + " (5 bytes)OK, written=5 bytes\n"
                                         "Unpacking " + blocked + " (6 bytes)Cannot open " + blocked + "\n"));
    EXPECT_EQ(run.output, run.boxes[0].outputBefore +
                              Crlf("Unpacking " + other.Path("c.txt") + " (5 bytes)OK, written=5 bytes\n"
                                   "UnpackMultipaths result: 1\n"));
    EXPECT_EQ(ReadWholeFile(first.Path("a.txt")), "first");
    EXPECT_EQ(ReadWholeFile(other.Path("c.txt")), "third");
}

TEST(UnpackExportTest, PackThatCannotBeOpenedForWritingGivesZeroAndPrintsNothing)
{
    CScratchFolder scratch;
    std::string readOnly = scratch.Path("readonly.pak");
    WriteWholeFile(readOnly, BuildPack(kWorkedExample));
    ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    CScratchFolder out;

    for (const std::string& pack : {readOnly, scratch.Path("absent.pak")}) {
        ChildRun unpack = RunChild("ih_host.exe", {"unpack", pack, out.Prefix()});
        EXPECT_EQ(unpack.output, Crlf("Unpack result: 0\n")) << pack;
        ChildRun multipaths = RunChild("ih_host.exe", {"multipaths", pack, out.Prefix(), out.Prefix()});
        EXPECT_EQ(multipaths.output, Crlf("UnpackMultipaths result: 0\n")) << pack;
        EXPECT_TRUE(multipaths.boxes.empty());
    }
    EXPECT_FALSE(FileExists(out.Path("readme.txt")));
    ::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace
