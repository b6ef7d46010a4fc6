// /sha256: the extended download keeps only a file with the SHA-256 that the call names,
// in either case of the digits; a mismatch deletes the file and says both hashes, in the
// error text or in the dialog's box. Through the DLL loaded by name against a scripted
// server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// The standard test vector: a million 'a'.
const char kMillionAsSha256[] = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

struct HashCase {
    const char* label;
    std::string digits;
    int result;
};

TEST(DownloadSha256, KeepsOnlyTheFileWithThatHash)
{
    const std::string body(1000000, 'a');
    std::string upper = kMillionAsSha256;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string oneDigitOff = kMillionAsSha256;
    oneDigitOff[63] = '1';
    const HashCase cases[] = {
        {"lower case", kMillionAsSha256, 0},
        {"upper case", upper, 0},
        {"one digit off", oneDigitOff, 1},
    };
    CHttpTestServer server;
    server.On("/file", ServeBody(body));
    for (const HashCase& c : cases) {
        CScratchFolder scratch;
        const std::string dest = scratch.Path("file.bin");
        const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /sha256=" + c.digits);
        EXPECT_EQ(call.result, c.result) << c.label;
        if (c.result == 0) {
            EXPECT_EQ(ReadWholeFile(dest), body) << c.label;
            EXPECT_EQ(call.errorText, "") << c.label;
        } else {
            EXPECT_FALSE(FileExists(dest)) << c.label;
            EXPECT_EQ(call.errorText, "The downloaded file does not match: its SHA-256 should be " + c.digits +
                                          " but is " + kMillionAsSha256)
                << c.label;
        }
    }
}

TEST(DownloadSha256, MismatchIsTheDialogsBox)
{
    CHttpTestServer server;
    const std::string body = PatternBody(30000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::string wrong(64, '0');

    CDownloadRun run(server.Url("/file"), dest, HostCall{true, "/sha256=" + wrong, false});
    EXPECT_EQ(run.Result(), 1);
    EXPECT_FALSE(FileExists(dest));
    ASSERT_EQ(run.Boxes().size(), 1u);
    EXPECT_EQ(run.Boxes()[0].text,
              "The downloaded file does not match: its SHA-256 should be " + wrong + " but is " + Sha256Of(body));
}

} // namespace
