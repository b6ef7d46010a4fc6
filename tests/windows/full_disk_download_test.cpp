// Downloads through the real DLL onto a really full file system: the 2 MiB tmpfs that
// run_unpack_disk_test.sh mounts (IH_FULL_DISK_DIR, with a trailing backslash). The write
// that the disk refuses ends the call with the system's error and leaves no file; the
// file layer reports it by an exception that the download's own thread catches, so each
// call in turn also runs the run-time's exception support on a new thread.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "environment.h"
#include "extended_call.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What Wine answers for a write past the end of a full tmpfs: ERROR_DISK_FULL, or
// ERROR_HANDLE_DISK_FULL as some file systems say it.
bool IsDiskFullText(const std::string& errorText)
{
    const std::string prefix = "An error occurred while downloading the file, Error:";
    return errorText == prefix + "112" || errorText == prefix + "39";
}

TEST(FullDiskDownload, FailsWithTheSystemErrorLeavesNoFileAndTheNextCallWorks)
{
    const std::string disk = Environment("IH_FULL_DISK_DIR");
    ASSERT_FALSE(disk.empty()) << "no small file system to fill: IH_FULL_DISK_DIR is not set; run through "
                                  "run_unpack_disk_test.sh, which mounts one";
    const std::string big = PatternBody(3 * 1024 * 1024);
    const std::string small = PatternBody(40000);
    CHttpTestServer server;
    server.On("/big", ServeBody(big));
    server.On("/small", ServeBody(small));

    for (int round = 1; round <= 3; ++round) {
        const std::string dest = disk + "big" + std::to_string(round) + ".bin";
        const ExCall call = DownloadEx(server.Url("/big"), dest, "/silent");
        EXPECT_EQ(call.result, 1) << "round " << round;
        EXPECT_TRUE(IsDiskFullText(call.errorText)) << "round " << round << ": " << call.errorText;
        EXPECT_FALSE(FileExists(dest)) << "round " << round;
    }
    // The failed downloads gave their space back: a file that fits is written whole.
    const ExCall fits = DownloadEx(server.Url("/small"), disk + "small.bin", "/silent");
    EXPECT_EQ(fits.result, 0) << fits.errorText;
    EXPECT_EQ(ReadWholeFile(disk + "small.bin"), small);
}

} // namespace
