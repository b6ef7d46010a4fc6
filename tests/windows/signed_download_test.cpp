// Signed downloads (/sig, /key): the extended download keeps only a file that its publisher
// signed with a key the call names, and leaves the destination's earlier file byte for byte
// as it was whenever a check fails. Through the DLL loaded by name against a scripted server
// on 127.0.0.1, with signature files that pack.exe's signer makes at test time.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "test_publisher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kEarlier[] = "the destination's earlier file\r\n";
const char kNotSigned[] = "The downloaded file is not the file that was signed";

// A destination that holds the earlier file.
struct Destination {
    CScratchFolder scratch;
    std::string path = scratch.Path("setup.exe");
    Destination() { WriteWholeFile(path, kEarlier); }
    bool Unchanged() const { return ReadWholeFile(path) == kEarlier; }
};

// A release on the server: `path` and path + ".sig", the file signed under its own name.
void Publish(CHttpTestServer& server, const std::string& path, const std::string& body, const std::string& signature)
{
    server.On(path, ServeBody(body));
    server.On(path + ".sig", ServeBody(signature));
}

std::vector<std::string> PathsRequested(const CHttpTestServer& server)
{
    std::vector<std::string> paths;
    for (const HttpRequest& request : server.Requests()) {
        paths.push_back(request.path);
    }
    return paths;
}

std::string KeyOption(const CTestPublisher& publisher)
{
    return " /key=" + publisher.KeyHex();
}

TEST(SignedDownload, KeepsTheFileItsPublisherSigned)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(300000);
    CHttpTestServer server;
    Publish(server, "/releases/setup.exe", body, publisher.SignatureFile("setup.exe", body));
    server.On("/keys/setup.sig", ServeBody(publisher.SignatureFile("setup.exe", body)));
    std::string upperKey = publisher.KeyHex();
    for (char& c : upperKey) {
        c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string options[] = {
        "/silent /sig=auto" + KeyOption(publisher),
        "/silent /sig=" + server.Url("/keys/setup.sig") + KeyOption(publisher),
        "/silent /sig=auto /key=" + upperKey,
        "/silent /sig=auto /sha256=" + Sha256Of(body) + KeyOption(publisher),
    };
    for (const std::string& option : options) {
        Destination dest;
        const ExCall call = DownloadEx(server.Url("/releases/setup.exe"), dest.path, option);
        EXPECT_EQ(call.result, 0) << option << ": " << call.errorText;
        EXPECT_EQ(ReadWholeFile(dest.path), body) << option;
    }
}

// A rolled-over key: an installer that holds the old key and the new one takes the files of
// both; one that holds neither takes none.
TEST(SignedDownload, TakesEveryKeyItIsGivenAndNoOther)
{
    const CTestPublisher oldKey;
    const CTestPublisher newKey;
    const CTestPublisher stranger;
    const std::string body = PatternBody(100000);
    CHttpTestServer server;
    Publish(server, "/old/setup.exe", body, oldKey.SignatureFile("setup.exe", body));
    Publish(server, "/new/setup.exe", body, newKey.SignatureFile("setup.exe", body));
    const std::string bothKeys = KeyOption(oldKey) + KeyOption(newKey);
    struct Case {
        const char* path;
        std::string keys;
        int result;
    };
    const Case cases[] = {
        {"/new/setup.exe", bothKeys, 0},
        {"/old/setup.exe", bothKeys, 0},
        {"/new/setup.exe", KeyOption(oldKey), 1},
        {"/old/setup.exe", KeyOption(stranger) + KeyOption(newKey), 1},
    };
    for (const Case& c : cases) {
        Destination dest;
        const ExCall call = DownloadEx(server.Url(c.path), dest.path, "/silent /sig=auto" + c.keys);
        EXPECT_EQ(call.result, c.result) << c.path << ": " << call.errorText;
        if (c.result == 0) {
            EXPECT_EQ(ReadWholeFile(dest.path), body) << c.path;
            continue;
        }
        EXPECT_TRUE(dest.Unchanged()) << c.path;
        EXPECT_EQ(call.errorText.rfind("The file is signed with a key that this installer does not trust (key ", 0),
                  0u)
            << call.errorText;
    }
}

// Every single byte changed anywhere in a file of 1 MiB is found: one server, one process,
// a hundred downloads of a changed copy under the original's signature.
TEST(SignedDownload, RefusesEveryChangedByteOfAMegabyte)
{
    const CTestPublisher publisher;
    const std::string original = PatternBody(1 << 20);
    std::string served;
    CHttpTestServer server;
    server.On("/setup.exe", [&served](CHttpExchange& exchange) { exchange.Respond(200, "OK", {}, served); });
    server.On("/setup.exe.sig", ServeBody(publisher.SignatureFile("setup.exe", original)));
    Destination dest;
    const std::string options = "/silent /sig=auto" + KeyOption(publisher);
    const std::size_t step = (original.size() - 1) / 99;
    for (std::size_t i = 0; i < 100; ++i) {
        const std::size_t position = i * step;
        served = original;
        served[position] = static_cast<char>(served[position] ^ (1 << (i % 8)));
        const ExCall call = DownloadEx(server.Url("/setup.exe"), dest.path, options);
        EXPECT_EQ(call.result, 1) << "byte " << position;
        EXPECT_EQ(call.errorText.rfind(std::string(kNotSigned) + " (signed: SHA-256 ", 0), 0u)
            << "byte " << position << ": " << call.errorText;
        ASSERT_TRUE(dest.Unchanged()) << "byte " << position;
    }
    served = original;
    EXPECT_EQ(DownloadEx(server.Url("/setup.exe"), dest.path, options).result, 0);
    EXPECT_EQ(ReadWholeFile(dest.path), original);
}

// Each check that fails says which, in the error text with its details.
TEST(SignedDownload, EachFailedCheckHasItsOwnText)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(50000);
    std::string forged = publisher.SignatureFile("setup.exe", body);
    // The signature's last digit changed: a well-formed file whose signature does not hold.
    forged[forged.size() - 2] = forged[forged.size() - 2] == '0' ? '1' : '0';
    CHttpTestServer server;
    server.On("/setup.exe", ServeBody(body));
    server.On("/missing/setup.exe", ServeBody(body));
    Publish(server, "/malformed/setup.exe", body, "not a signature file\n");
    Publish(server, "/long/setup.exe", body, std::string(4097, 'x'));
    Publish(server, "/forged/setup.exe", body, forged);
    Publish(server, "/renamed/setup.exe", body, publisher.SignatureFile("other.exe", body));
    Publish(server, "/longer/setup.exe", body, publisher.SignatureFile("setup.exe", body + "x"));
    struct Case {
        const char* path;
        std::string start; // of the error text
    };
    const Case cases[] = {
        {"/missing/setup.exe",
         "The signature file " + server.Url("/missing/setup.exe.sig") + " was not found on the server"},
        {"/malformed/setup.exe",
         "The signature file " + server.Url("/malformed/setup.exe.sig") + " is not a valid signature file (the file has only 1 of the 6 lines)"},
        {"/long/setup.exe", "The signature file " + server.Url("/long/setup.exe.sig") +
                                " is not a valid signature file (the file is larger than 4096 bytes)"},
        {"/forged/setup.exe", "The signature of the downloaded file is not valid (key "},
        {"/renamed/setup.exe", "The signature is for the file other.exe, not for setup.exe"},
        {"/longer/setup.exe", "The downloaded file is not the file that was signed: it has another size (signed: " +
                                  std::to_string(body.size() + 1) + " bytes, downloaded: " +
                                  std::to_string(body.size()) + " bytes)"},
    };
    for (const Case& c : cases) {
        Destination dest;
        const ExCall call = DownloadEx(server.Url(c.path), dest.path, "/silent /sig=auto" + KeyOption(publisher));
        EXPECT_EQ(call.result, 1) << c.path;
        EXPECT_EQ(call.errorText.substr(0, c.start.size()), c.start) << c.path;
        EXPECT_TRUE(dest.Unchanged()) << c.path;
    }
}

// /sha256 and /sig together: both must hold.
TEST(SignedDownload, AHashAndASignatureMustBothHold)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(40000);
    const std::string other = PatternBody(40001).substr(1);
    CHttpTestServer server;
    Publish(server, "/setup.exe", body, publisher.SignatureFile("setup.exe", body));
    Publish(server, "/other/setup.exe", other, publisher.SignatureFile("setup.exe", body));
    struct Case {
        const char* path;
        std::string sha256;
        std::string start;
    };
    const Case cases[] = {
        {"/setup.exe", Sha256Of(other), "The downloaded file does not match: its SHA-256 should be "},
        {"/other/setup.exe", Sha256Of(other), std::string(kNotSigned) + " (signed: SHA-256 " + Sha256Of(body)},
    };
    for (const Case& c : cases) {
        Destination dest;
        const ExCall call =
            DownloadEx(server.Url(c.path), dest.path, "/silent /sig=auto /sha256=" + c.sha256 + KeyOption(publisher));
        EXPECT_EQ(call.result, 1) << c.path;
        EXPECT_EQ(call.errorText.substr(0, c.start.size()), c.start) << c.path;
        EXPECT_TRUE(dest.Unchanged()) << c.path;
    }
}

// A mirror's file must be signed like the first URL's, under the first URL's name: with
// /sig=auto by its own signature file beside it, with /sig=URL by the one signature file.
TEST(SignedDownload, AMirrorWithoutASignedCopyIsRefusedAndTheNextTaken)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(80000);
    const std::string signature = publisher.SignatureFile("setup.exe", body);
    std::string unsigned_ = body;
    unsigned_[1000] = static_cast<char>(unsigned_[1000] ^ 0x20);
    CHttpTestServer server;
    Publish(server, "/a/setup.exe", unsigned_, signature);
    server.On("/b/Setup-Mirror.exe", ServeBody(body));
    server.On("/b/Setup-Mirror.exe.sig", ServeBody(signature));
    server.On("/one.sig", ServeBody(signature));

    Destination dest;
    const ExCall each = DownloadEx(server.Url("/a/setup.exe"), dest.path,
                                   "/silent /sig=auto /mirror=" + server.Url("/b/Setup-Mirror.exe") + KeyOption(publisher));
    EXPECT_EQ(each.result, 0) << each.errorText;
    EXPECT_EQ(ReadWholeFile(dest.path), body);
    EXPECT_EQ(PathsRequested(server), (std::vector<std::string>{"/a/setup.exe.sig", "/a/setup.exe",
                                                                "/b/Setup-Mirror.exe.sig", "/b/Setup-Mirror.exe"}));

    Destination again;
    const ExCall one = DownloadEx(server.Url("/a/setup.exe"), again.path,
                                  "/silent /sig=" + server.Url("/one.sig") + " /mirror=" +
                                      server.Url("/b/Setup-Mirror.exe") + KeyOption(publisher));
    EXPECT_EQ(one.result, 0) << one.errorText;
    EXPECT_EQ(ReadWholeFile(again.path), body);
    const std::vector<std::string> paths = PathsRequested(server);
    EXPECT_EQ(std::vector<std::string>(paths.begin() + 4, paths.end()),
              (std::vector<std::string>{"/one.sig", "/a/setup.exe", "/b/Setup-Mirror.exe"}));

    // Every address refused: each one's own reason, the earlier file kept.
    Destination refused;
    const ExCall every = DownloadEx(server.Url("/a/setup.exe"), refused.path,
                                    "/silent /sig=auto /mirror=" + server.Url("/c/setup.exe") + KeyOption(publisher));
    EXPECT_EQ(every.result, 1);
    EXPECT_EQ(every.errorText, "The download failed from every address: " + server.Url("/a/setup.exe") + " (" +
                                   kNotSigned + " (signed: SHA-256 " + Sha256Of(body) + ", downloaded: " +
                                   Sha256Of(unsigned_) + ")); " + server.Url("/c/setup.exe") +
                                   " (The signature file " + server.Url("/c/setup.exe.sig") +
                                   " was not found on the server)");
    EXPECT_TRUE(refused.Unchanged());
}

// A destination that already is the signed file costs the signature file only.
TEST(SignedDownload, ADestinationThatIsTheSignedFileIsKept)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(60000);
    CHttpTestServer server;
    Publish(server, "/setup.exe", body, publisher.SignatureFile("setup.exe", body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("setup.exe");
    WriteWholeFile(dest, body);
    const ExCall call = DownloadEx(server.Url("/setup.exe"), dest, "/silent /sig=auto" + KeyOption(publisher));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_EQ(ReadWholeFile(dest), body);
    EXPECT_EQ(PathsRequested(server), std::vector<std::string>{"/setup.exe.sig"});
    EXPECT_EQ(NamesBeside(dest), std::vector<std::string>{"setup.exe"});
}

// The signature file goes the way the file goes: its redirects followed and counted, the
// author's headers only to the origin the author sent the download to, the silence limit.
TEST(SignedDownload, TheSignatureFileTakesTheDownloadsWay)
{
    const CTestPublisher publisher;
    const std::string body = PatternBody(20000);
    const std::string signature = publisher.SignatureFile("setup.exe", body);
    CHttpTestServer server;
    CHttpTestServer keyServer;
    server.On("/setup.exe", ServeBody(body));
    server.On("/setup.exe.sig", ServeRedirect("/store/4f1e"));
    server.On("/store/4f1e", ServeBody(signature));
    server.On("/loop/setup.exe", ServeBody(body));
    // Eleven redirects: one more than a download follows.
    server.On("/loop/setup.exe.sig", ServeRedirect("/loop/hop0"));
    ServeRedirectChain(server, "/loop/hop", 10, ServeBody(signature));
    keyServer.On("/setup.exe.sig", ServeBody(signature));
    CGate never;
    server.On("/silent/setup.exe", ServeBody(body));
    server.On("/silent/setup.exe.sig", ServeWhenOpen(signature, never));
    const std::string keys = KeyOption(publisher);
    const std::string header = " /header=\"X-Api-Key: k1\"";

    Destination redirected;
    const ExCall followed = DownloadEx(server.Url("/setup.exe"), redirected.path, "/silent /sig=auto" + header + keys);
    EXPECT_EQ(followed.result, 0) << followed.errorText;
    Destination looped;
    const ExCall loop = DownloadEx(server.Url("/loop/setup.exe"), looped.path, "/silent /sig=auto" + keys);
    EXPECT_EQ(loop.result, 1);
    EXPECT_EQ(loop.errorText,
              "The server redirected the download too often, or to an address that cannot be downloaded, Error:12156");
    EXPECT_TRUE(looped.Unchanged());
    Destination elsewhere;
    const ExCall keyed = DownloadEx(server.Url("/setup.exe"), elsewhere.path,
                                    "/silent /sig=" + keyServer.Url("/setup.exe.sig") + header + keys);
    EXPECT_EQ(keyed.result, 0) << keyed.errorText;
    for (const HttpRequest& request : server.Requests()) {
        if (request.path == "/setup.exe" || request.path == "/setup.exe.sig" || request.path == "/store/4f1e") {
            EXPECT_EQ(request.Header("X-Api-Key"), "k1") << request.path;
        }
    }
    ASSERT_EQ(keyServer.Requests().size(), 1u);
    EXPECT_FALSE(keyServer.Requests()[0].HasHeader("X-Api-Key"));

    Destination stalled;
    const ExCall silent = DownloadEx(server.Url("/silent/setup.exe"), stalled.path, "/silent /timeout=1 /sig=auto" + keys);
    EXPECT_EQ(silent.result, 1);
    EXPECT_EQ(silent.errorText, "An error occurred while downloading the file, Error:12002");
    EXPECT_LT(silent.seconds, 10.0);
    EXPECT_TRUE(stalled.Unchanged());
}

// Cancel while the signature file is awaited ends the download at once.
TEST(SignedDownload, CancelEndsTheSignatureFilesRequest)
{
    const CTestPublisher publisher;
    CGate never;
    CHttpTestServer server;
    server.On("/setup.exe", ServeBody("body"));
    server.On("/setup.exe.sig", ServeWhenOpen("never sent", never));
    Destination dest;
    CDownloadRun run(server.Url("/setup.exe"), dest.path, HostCall{true, "/sig=auto" + KeyOption(publisher), false});
    ASSERT_TRUE(run.WaitUntil([&server] { return !server.Requests().empty(); }, "the signature file's request"));
    const auto clicked = Clock::now();
    run.ClickCancel();
    AwaitReturn(run, clicked, kCancelBound, [] { return std::string("cancelled during the signature file"); });
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_TRUE(dest.Unchanged());
    EXPECT_EQ(PathsRequested(server), std::vector<std::string>{"/setup.exe.sig"});
}

// The dialog's box says which check failed; the hexadecimal details are the error text's.
TEST(SignedDownload, TheBoxShowsNoHexadecimalString)
{
    const CTestPublisher publisher;
    const CTestPublisher stranger;
    const std::string body = PatternBody(30000);
    CHttpTestServer server;
    Publish(server, "/setup.exe", body + "!", publisher.SignatureFile("setup.exe", body + "?"));
    Publish(server, "/stranger/setup.exe", body, stranger.SignatureFile("setup.exe", body));
    struct Case {
        const char* path;
        std::string box;
        std::string detailsStart;
    };
    const Case cases[] = {
        {"/setup.exe", kNotSigned, " (signed: SHA-256 "},
        {"/stranger/setup.exe", "The file is signed with a key that this installer does not trust", " (key "},
    };
    for (const Case& c : cases) {
        Destination dest;
        CDownloadRun run(server.Url(c.path), dest.path, HostCall{true, "/sig=auto" + KeyOption(publisher), false});
        EXPECT_EQ(run.Result(), 1) << c.path;
        ExpectOneBox(run.Boxes(), c.box, kDialogTitle);
        const std::string error = AsciiOf(run.ErrorText());
        EXPECT_EQ(error.substr(0, c.box.size() + c.detailsStart.size()), c.box + c.detailsStart) << c.path;
        EXPECT_TRUE(dest.Unchanged()) << c.path;
    }
}

// The options that cannot be checked stop the call before anything is fetched.
TEST(SignedDownload, OptionsThatCannotBeCheckedStopTheCall)
{
    const CTestPublisher publisher;
    CHttpTestServer server;
    struct Case {
        std::string url;
        std::string options;
        std::string text;
    };
    const Case cases[] = {
        {server.Url("/setup.exe"), "/silent /sig=auto",
         "The option /sig needs the publisher's /key=HEX"},
        {server.Url("/setup.exe"), "/silent" + KeyOption(publisher),
         "The option /key needs /sig=URL or /sig=auto"},
        {server.Url("/setup.exe"), "/silent /sig=auto /key=abc", "The option /key=abc has a value that it does not take"},
        {server.Url("/releases/"), "/silent /sig=auto" + KeyOption(publisher),
         "The address " + server.Url("/releases/") + " names no file whose signature could be checked"},
    };
    for (const Case& c : cases) {
        Destination dest;
        const ExCall call = DownloadEx(c.url, dest.path, c.options);
        EXPECT_EQ(call.result, 1) << c.options;
        EXPECT_EQ(call.errorText, c.text) << c.options;
        EXPECT_TRUE(dest.Unchanged()) << c.options;
    }
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
