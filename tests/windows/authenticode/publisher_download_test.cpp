// /authenticode=SUBJECT in the extended download: only a file that carries a valid
// Authenticode signature by the publisher that SUBJECT names is kept, and the destination's
// earlier file stays byte for byte as it was otherwise. The programs are signed in this run
// by osslsigncode with certificates made for it (run_authenticode_test.sh); the test server
// serves them. IH_AUTHENTICODE_WORK is the run's folder.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "test_publisher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char kEarlier[] = "the destination's earlier file\r\n";
const char kAcme[] = " /authenticode=\"O=\"\"Acme, Inc.\"\"\"";

std::string WorkFile(const std::string& name)
{
    const char* work = std::getenv("IH_AUTHENTICODE_WORK");
    if (work == nullptr) {
        ADD_FAILURE() << "IH_AUTHENTICODE_WORK is not set: run_authenticode_test.sh runs this program";
        return std::string();
    }
    return ReadWholeFile(std::string(work) + "\\" + name);
}

struct Destination {
    CScratchFolder scratch;
    std::string path = scratch.Path("vendor.exe");
    Destination() { WriteWholeFile(path, kEarlier); }
    bool Unchanged() const { return ReadWholeFile(path) == kEarlier; }
};

TEST(PublisherDownload, KeepsOnlyTheFileThePublisherSigned)
{
    struct Case {
        const char* file;
        std::string errorText; // empty: kept
    };
    const Case cases[] = {
        {"acme.exe", ""},
        {"other.exe", "The downloaded file is signed by C=US, O=Other Corp, CN=Other Code Signing, not by the "
                      "expected publisher (expected: O=\"Acme, Inc.\")"},
        {"unsigned.exe", "The downloaded file carries no digital signature (Error:0x800B0100)"},
        {"altered.exe", "The downloaded file was changed after it was signed (Error:0x80096010)"},
        {"text.txt", "The downloaded file carries no digital signature (Error:0x800B0003)"},
    };
    CHttpTestServer server;
    for (const Case& c : cases) {
        server.On(std::string("/") + c.file, ServeBody(WorkFile(c.file)));
    }
    for (const Case& c : cases) {
        Destination dest;
        const ExCall call = DownloadEx(server.Url(std::string("/") + c.file), dest.path, std::string("/silent") + kAcme);
        EXPECT_EQ(call.errorText, c.errorText) << c.file;
        if (c.errorText.empty()) {
            EXPECT_EQ(call.result, 0) << c.file;
            EXPECT_EQ(ReadWholeFile(dest.path), WorkFile(c.file)) << c.file;
        } else {
            EXPECT_EQ(call.result, 1) << c.file;
            EXPECT_TRUE(dest.Unchanged()) << c.file;
        }
    }
}

// With a signature file as well, both must hold; a mirror with another publisher's file is
// refused and the next one taken.
TEST(PublisherDownload, ASignatureFileAndThePublisherMustBothHold)
{
    const CTestPublisher publisher;
    const std::string acme = WorkFile("acme.exe");
    const std::string other = WorkFile("other.exe");
    CHttpTestServer server;
    server.On("/a/vendor.exe", ServeBody(other));
    server.On("/a/vendor.exe.sig", ServeBody(publisher.SignatureFile("vendor.exe", other)));
    server.On("/b/vendor.exe", ServeBody(acme));
    server.On("/b/vendor.exe.sig", ServeBody(publisher.SignatureFile("vendor.exe", acme)));
    const std::string options = "/silent /sig=auto /key=" + publisher.KeyHex() + kAcme;

    Destination refused;
    const ExCall alone = DownloadEx(server.Url("/a/vendor.exe"), refused.path, options);
    EXPECT_EQ(alone.result, 1);
    EXPECT_EQ(alone.errorText.rfind("The downloaded file is signed by C=US, O=Other Corp", 0), 0u) << alone.errorText;
    EXPECT_TRUE(refused.Unchanged());

    Destination mirrored;
    const ExCall call =
        DownloadEx(server.Url("/a/vendor.exe"), mirrored.path, options + " /mirror=" + server.Url("/b/vendor.exe"));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_EQ(ReadWholeFile(mirrored.path), acme);
}

// A destination that already is the file /sha256 names, signed by the publisher, is kept
// without a request; one by another publisher is downloaded again.
TEST(PublisherDownload, ADestinationThatIsThePublishersFileIsKept)
{
    const std::string acme = WorkFile("acme.exe");
    CHttpTestServer server;
    server.On("/vendor.exe", ServeBody(acme));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("vendor.exe");
    WriteWholeFile(dest, acme);
    const ExCall kept = DownloadEx(server.Url("/vendor.exe"), dest, "/silent /sha256=" + Sha256Of(acme) + kAcme);
    EXPECT_EQ(kept.result, 0) << kept.errorText;
    EXPECT_TRUE(server.Requests().empty());

    const ExCall refused =
        DownloadEx(server.Url("/vendor.exe"), dest, "/silent /sha256=" + Sha256Of(acme) + " /authenticode=\"O=Other Corp\"");
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.errorText.rfind("The downloaded file is signed by C=DE", 0), 0u) << refused.errorText;
    EXPECT_EQ(ReadWholeFile(dest), acme);
}

} // namespace
