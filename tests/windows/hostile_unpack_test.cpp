// Unpack and UnpackMultipaths through the real DLL (called by ih_host, whose standard
// output is read through a pipe) where the disk is really full, and where a member's path
// is the pack being read.
//
// The full-disk rows need a small file system of their own: run_unpack_disk_test.sh
// mounts a 2 MiB tmpfs and passes its Windows path in IH_FULL_DISK_DIR (with a trailing
// backslash). Where it cannot mount, it fails; run on their own, those rows fail too.
#include "child_process.h"
#include "environment.h"
#include "scratch_folder.h"
#include "test_pack.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// An unpack of a few members ends within this time, whatever the disk says.
const std::chrono::seconds kUnpackBound{30};

enum class Export { Unpack, Multipaths };

// Runs the export through ih_host with one prefix for every member.
ChildRun RunExport(Export which, const std::string& pack, const std::string& prefix, long long& elapsedMs)
{
    const Clock::time_point started = Clock::now();
    ChildRun run = which == Export::Unpack ? RunChild("ih_host.exe", {"unpack", pack, prefix})
                                           : RunChild("ih_host.exe", {"multipaths", pack, prefix, prefix});
    elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    return run;
}

// The line of one member as each export prints it.
std::string MemberLine(Export which, const std::string& path, std::size_t size, const std::string& outcome)
{
    return "Unpacking " + path + " (" + std::to_string(size) + " bytes)" + (which == Export::Unpack ? " " : "") +
           outcome + "\n";
}

std::string ResultLine(Export which)
{
    return which == Export::Unpack ? "Unpack result: 1\n" : "UnpackMultipaths result: 1\n";
}

// UnpackMultipaths' box for a member that got no file or a broken one.
void ExpectSetupBox(const ChildBox& box, const std::string& path)
{
    EXPECT_EQ(box.caption, "Setup");
    EXPECT_EQ(box.text, "Cannot write file: " + path + ".  Please quit all applications and rerun this installation.");
    EXPECT_FALSE(box.hasIcon);
}

// ---- A really full disk ---------------------------------------------------------------

const std::size_t kBigMember = 2127152; // 2 MiB and 30,000 bytes: more than the disk holds

struct FullDiskCase {
    const char* name;
    Export which;
    std::vector<std::size_t> sizes; // the members, in order
    bool fillFirst;                 // the disk is full before the unpack starts
};

void PrintTo(const FullDiskCase& c, std::ostream* out)
{
    *out << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {
protected:
    void SetUp() override
    {
        m_disk = Environment("IH_FULL_DISK_DIR");
        ASSERT_FALSE(m_disk.empty()) << "no small file system to fill: IH_FULL_DISK_DIR is not set; run through "
                                        "run_unpack_disk_test.sh, which mounts one";
        // A clean disk for each row.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_disk, ignored)) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }

    // Writes a filler file until the file system refuses more; true when it is full.
    bool Fill()
    {
        HANDLE file = ::CreateFileA((m_disk + "filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const std::string block(65536, 'f');
        DWORD error = 0;
        for (DWORD size = 65536; size > 0; size /= 2) {
            DWORD written = 0;
            while (::WriteFile(file, block.data(), size, &written, nullptr) && written == size) {
            }
            error = ::GetLastError();
        }
        ::CloseHandle(file);
        return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    }

    std::string m_disk;
};

// A member is "OK" only when every byte reached the disk; otherwise "Cannot write", with
// UnpackMultipaths' box, and the part written stays.
TEST_P(FullDisk, ReportsCannotWriteForEveryMemberThatDidNotFit)
{
    const FullDiskCase& c = GetParam();
    CScratchFolder scratch; // the pack itself is on an ordinary disk
    std::vector<PackMember> members;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        members.push_back({"member" + std::to_string(i) + ".bin", std::string(c.sizes[i], static_cast<char>('a' + i))});
    }
    const std::string pack = scratch.Path("components.pak");
    WriteWholeFile(pack, BuildPack(members));
    if (c.fillFirst) {
        ASSERT_TRUE(Fill()) << "the file system at " << m_disk << " did not fill up";
    }

    long long elapsedMs = 0;
    ChildRun run = RunExport(c.which, pack, m_disk, elapsedMs);
    std::cout << "[ FIGURES  ] " << c.name << ": returned after " << elapsedMs << " ms; output:\n"
              << run.output << std::endl;
    for (const PackMember& member : members) {
        std::cout << "[ FIGURES  ] " << c.name << ": " << member.name << " " << member.bytes.size() << " bytes, "
                  << FileSizeOf(m_disk + member.name) << " on disk" << std::endl;
    }

    EXPECT_LT(std::chrono::milliseconds(elapsedMs), kUnpackBound);
    std::string expected = "Preparing to unpack " + std::to_string(members.size()) + " files\n";
    for (const PackMember& member : members) {
        expected += MemberLine(c.which, m_disk + member.name, member.bytes.size(), "Cannot write " + m_disk + member.name);
    }
    EXPECT_EQ(run.output, Crlf(expected + ResultLine(c.which)));
    if (c.which == Export::Multipaths) {
        ASSERT_EQ(run.boxes.size(), members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            ExpectSetupBox(run.boxes[i], m_disk + members[i].name);
        }
    } else {
        EXPECT_TRUE(run.boxes.empty());
    }
    for (const PackMember& member : members) {
        const std::string path = m_disk + member.name;
        EXPECT_TRUE(FileExists(path)) << path;
        EXPECT_LT(FileSizeOf(path), member.bytes.size()) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Members, FullDisk,
    ::testing::Values(FullDiskCase{"BigMemberUnpack", Export::Unpack, {kBigMember}, false},
                      FullDiskCase{"BigMemberMultipaths", Export::Multipaths, {kBigMember}, false},
                      FullDiskCase{"SmallMembersUnpack", Export::Unpack, {10, 5000}, true},
                      FullDiskCase{"SmallMembersMultipaths", Export::Multipaths, {10, 5000}, true}),
    [](const ::testing::TestParamInfo<FullDiskCase>& param) { return param.param.name; });

// ---- A member that is its own pack ----------------------------------------------------

struct OwnPackCase {
    const char* name;
    Export which;
    const char* memberName; // the pack is "self.pak" in the scratch folder
    enum { Plain, ForwardSlashes, ThroughSubfolder } prefix;
};

void PrintTo(const OwnPackCase& c, std::ostream* out)
{
    *out << c.name;
}

class MemberNamedLikeItsPack : public ::testing::TestWithParam<OwnPackCase> {};

// The member's path is the pack being read, by identity whatever the spelling: "Cannot
// open", the pack intact, and the members after it still right.
TEST_P(MemberNamedLikeItsPack, IsRefusedAndThePackStaysIntact)
{
    const OwnPackCase& c = GetParam();
    CScratchFolder scratch;
    const std::vector<PackMember> members = {
        {"first.txt", "the first member"},
        {c.memberName, "these bytes would overwrite the pack they come from"},
        {"last.txt", std::string(3000, 'z')},
    };
    const std::string pack = scratch.Path("self.pak");
    const std::string packBytes = BuildPack(members);
    WriteWholeFile(pack, packBytes);
    std::string prefix = scratch.Prefix();
    if (c.prefix == OwnPackCase::ForwardSlashes) {
        for (char& ch : prefix) {
            ch = ch == '\\' ? '/' : ch;
        }
    } else if (c.prefix == OwnPackCase::ThroughSubfolder) {
        ASSERT_TRUE(::CreateDirectoryA(scratch.Path("sub").c_str(), nullptr));
        prefix += "sub\\..\\";
    }

    long long elapsedMs = 0;
    ChildRun run = RunExport(c.which, pack, prefix, elapsedMs);
    std::cout << "[ FIGURES  ] " << c.name << ": returned after " << elapsedMs << " ms, pack "
              << FileSizeOf(pack) << " of " << packBytes.size() << " bytes; output:\n"
              << run.output << std::endl;

    EXPECT_LT(std::chrono::milliseconds(elapsedMs), kUnpackBound);
    const std::string self = prefix + c.memberName;
    EXPECT_EQ(run.output, Crlf("Preparing to unpack 3 files\n" +
                               MemberLine(c.which, prefix + "first.txt", 16, "OK, written=16 bytes") +
                               MemberLine(c.which, self, members[1].bytes.size(), "Cannot open " + self) +
                               MemberLine(c.which, prefix + "last.txt", 3000, "OK, written=3000 bytes") +
                               ResultLine(c.which)));
    EXPECT_TRUE(ReadWholeFile(pack) == packBytes) << "the pack changed: " << FileSizeOf(pack) << " bytes";
    EXPECT_EQ(ReadWholeFile(scratch.Path("first.txt")), members[0].bytes);
    EXPECT_EQ(ReadWholeFile(scratch.Path("last.txt")), members[2].bytes);
    if (c.which == Export::Multipaths) {
        ASSERT_EQ(run.boxes.size(), 1u);
        ExpectSetupBox(run.boxes[0], self);
    } else {
        EXPECT_TRUE(run.boxes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, MemberNamedLikeItsPack,
    ::testing::Values(OwnPackCase{"SameName", Export::Unpack, "self.pak", OwnPackCase::Plain},
                      OwnPackCase{"OtherCase", Export::Unpack, "SELF.PAK", OwnPackCase::Plain},
                      OwnPackCase{"ForwardSlashPrefix", Export::Unpack, "self.pak", OwnPackCase::ForwardSlashes},
                      OwnPackCase{"PrefixThroughSubfolder", Export::Unpack, "self.pak", OwnPackCase::ThroughSubfolder},
                      OwnPackCase{"SameNameMultipaths", Export::Multipaths, "self.pak", OwnPackCase::Plain}),
    [](const ::testing::TestParamInfo<OwnPackCase>& param) { return param.param.name; });

} // namespace
