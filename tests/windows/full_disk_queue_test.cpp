// The download queue's disk check on a really small file system: the 2 MiB tmpfs that
// run_unpack_disk_test.sh mounts (IH_FULL_DISK_DIR, with a trailing backslash). Files that
// do not fit fail with the disk text before any body is asked for, whether their sizes came
// from HEAD or, from a server that refuses HEAD, from the first byte; files that fit come.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "environment.h"
#include "loaded_dll.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t BodyRequests(const CHttpTestServer& server)
{
    std::size_t count = 0;
    for (const HttpRequest& request : server.Requests()) {
        count += request.method == "GET" && !request.HasHeader("Range") ? 1 : 0;
    }
    return count;
}

struct DiskCase {
    const char* name;
    bool headRefused;
};

TEST(FullDiskQueue, TooLittleRoomFailsBeforeAnyBodyAndRoomEnoughDownloads)
{
    const std::string disk = Environment("IH_FULL_DISK_DIR");
    ASSERT_FALSE(disk.empty()) << "no small file system: IH_FULL_DISK_DIR is not set; run through "
                                  "run_unpack_disk_test.sh, which mounts one";
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    const DiskCase cases[] = {{"sized by HEAD", false}, {"sized by the first byte", true}};
    for (const DiskCase& c : cases) {
        CHttpTestServer server;
        const std::string small = PatternBody(40000);
        const std::string big = PatternBody(3 * 1024 * 1024);
        server.On("/small", c.headRefused ? ServeRefusingHead(small, 405) : ServeBody(small));
        server.On("/big", c.headRefused ? ServeRefusingHead(big, 501) : ServeBody(big));
        const std::wstring list = WideFromAscii(server.Url("/small")) + L"\t" + WideFromUtf8(disk) + L"small.bin\n" +
                                  WideFromAscii(server.Url("/big")) + L"\t" + WideFromUtf8(disk) + L"big.bin\n";
        const int result = dll.GetFilesFromURLsExW()(list.c_str(), L"/silent");
        const std::string errorText = Utf8FromWide(dll.LastErrorText());
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(errorText.rfind("The downloads need more room than ", 0), 0u) << c.name << ": " << errorText;
        EXPECT_NE(errorText.find(" has: 3.04 MB needed, "), std::string::npos) << c.name << ": " << errorText;
        EXPECT_EQ(BodyRequests(server), 0u) << c.name << ": no body was asked for";
        EXPECT_FALSE(FileExists(disk + "small.bin")) << c.name;
        EXPECT_FALSE(FileExists(disk + "big.bin")) << c.name;
        std::printf("%s: %s\n", c.name, errorText.c_str());

        const std::wstring fits = WideFromAscii(server.Url("/small")) + L"\t" + WideFromUtf8(disk) + L"small.bin";
        EXPECT_EQ(dll.GetFilesFromURLsExW()(fits.c_str(), L"/silent"), 0) << c.name << ": "
                                                                          << Utf8FromWide(dll.LastErrorText());
        EXPECT_EQ(ReadWholeFile(disk + "small.bin"), small) << c.name;
        ::DeleteFileA((disk + "small.bin").c_str());
    }
}

} // namespace
