// GetFileFromURL over TLS through the DLL loaded by name, against a real TLS server on
// 127.0.0.1 with certificates made for this run. run_https_test.sh makes them, starts
// the server with one listener per certificate and passes, for each listener NAME
// (LOOPBACK, OTHER_HOST, EXPIRED):
//   IH_HTTPS_<NAME>_URL   the file from that listener
//   IH_HTTPS_<NAME>_CERT  its certificate, self-signed, DER encoded
// and IH_HTTPS_EXPECTED, a local copy of the file. Without them every case fails, saying
// that the script starts the server.
//
// The cases add a certificate to the prefix's CurrentUser "Root" store and remove it
// again: no other download test may run in the same prefix meanwhile. Each case needs a
// process of its own (the script runs them so), because Wine reads the trusted roots
// once per process. A case that trusts a certificate first finds it among the roots as
// the client sees them, and judges no code unless it is there: in a prefix whose
// cryptographic provider is not registered, the addition answers TRUE and stores nothing.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "stuck_call.h"
#include "unique_handle.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char kTitle[] = "Dunmeric ";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::CertCloseStore(handle, 0); }
};
using CCertStore = CUniqueHandle<CertStoreTraits>;

struct CertContextTraits {
    using Handle = PCCERT_CONTEXT;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::CertFreeCertificateContext(handle); }
};
using CCertContext = CUniqueHandle<CertContextTraits>;

CCertContext CertificateOf(const std::string& der)
{
    return CCertContext(::CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()), static_cast<DWORD>(der.size())));
}

// The trusted roots that the client sees for the current user: that user's registry
// store together with the machine's roots.
CCertStore OpenRoots()
{
    return CCertStore(::CertOpenSystemStoreA(0, "ROOT"));
}

// The current user's own part of them, where a test adds and removes its certificate.
// (Under Wine a deletion through the combined view does not reach the registry.)
CCertStore OpenUserRoots()
{
    return CCertStore(
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "ROOT"));
}

// This certificate in the store, or null.
CCertContext FindIn(HCERTSTORE store, const std::string& der)
{
    CCertContext wanted = CertificateOf(der);
    if (!wanted) {
        return CCertContext();
    }
    return CCertContext(
        ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted.get(), nullptr));
}

bool RootsHold(const std::string& der)
{
    CCertStore roots = OpenRoots();
    return roots && FindIn(roots.get(), der).valid();
}

// One certificate among the current user's trusted roots for the life of the object,
// taken out again afterwards. Each change goes through a store handle that is closed at
// once: Wine writes a registry store's changes only when its handle is closed, and only
// then can the download's client see them. (Windows also asks the user to confirm the
// addition; Wine does not.) The addition counts once the roots, opened anew as the client
// opens them, hold the certificate.
class CTrustedRoot {
public:
    explicit CTrustedRoot(const std::string& der) : m_der(der)
    {
        {
            CCertStore roots = OpenUserRoots();
            m_added = roots && ::CertAddEncodedCertificateToStore(roots.get(), X509_ASN_ENCODING,
                                                                  reinterpret_cast<const BYTE*>(der.data()),
                                                                  static_cast<DWORD>(der.size()),
                                                                  CERT_STORE_ADD_NEW, nullptr);
            if (!m_added) {
                m_error = ::GetLastError();
            }
        }
        m_effective = m_added && RootsHold(der);
    }
    ~CTrustedRoot()
    {
        if (!m_added) {
            return;
        }
        CCertStore roots = OpenUserRoots();
        CCertContext found = roots ? FindIn(roots.get(), m_der) : CCertContext();
        if (found) {
            // Frees the context whether or not the deletion succeeds.
            ::CertDeleteCertificateFromStore(found.release());
        }
    }
    CTrustedRoot(const CTrustedRoot&) = delete;
    CTrustedRoot& operator=(const CTrustedRoot&) = delete;

    // Empty when the certificate is trusted now; otherwise why the case cannot be judged.
    std::string Problem() const
    {
        if (!m_added) {
            return "the certificate could not be added to the trusted roots: error " + std::to_string(m_error);
        }
        if (!m_effective) {
            return "trust did not take effect: the certificate was added to the current user's trusted roots "
                   "(the call answered TRUE), but the roots opened again as the client opens them do not hold "
                   "it. The prefix cannot store certificates: its cryptographic provider is not registered "
                   "(HKLM\\Software\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Enhanced RSA "
                   "and AES Cryptographic Provider), as in a prefix whose first boot was cut short; "
                   "scripts/lib/wine-session.sh repairs it with wineboot -u. No code is judged";
        }
        return "";
    }

private:
    std::string m_der;
    bool m_added = false;
    bool m_effective = false;
    DWORD m_error = 0;
};

// One listener of the server: a URL on it and the certificate it presents.
struct Listener {
    std::string url;
    std::string cert;
};

bool ReadListener(const std::string& name, Listener& listener)
{
    listener.url = Environment(("IH_HTTPS_" + name + "_URL").c_str());
    const std::string certPath = Environment(("IH_HTTPS_" + name + "_CERT").c_str());
    if (listener.url.empty() || certPath.empty()) {
        return false;
    }
    listener.cert = ReadWholeFile(certPath);
    EXPECT_FALSE(listener.cert.empty()) << certPath;
    // Each certificate is new for the run, so this also shows that an earlier case that
    // trusted it took it out again.
    EXPECT_FALSE(RootsHold(listener.cert)) << name << " is trusted already: a run before this one left it";
    return true;
}

class HttpsTest {
protected:
    // False, and the case fails, when the script did not start the server.
    bool ReadSetup(const std::string& listenerName)
    {
        const std::string expectedPath = Environment("IH_HTTPS_EXPECTED");
        if (expectedPath.empty() || !ReadListener(listenerName, m_listener)) {
            return false;
        }
        m_expected = ReadWholeFile(expectedPath);
        EXPECT_FALSE(m_expected.empty()) << expectedPath;
        return true;
    }

    Listener m_listener;
    std::string m_expected;
};

const char kNeedsServer[] = "no TLS server: IH_HTTPS_EXPECTED and the listener's IH_HTTPS_*_URL and "
                            "IH_HTTPS_*_CERT are not set; run through run_https_test.sh, which starts it";

class HttpsDownload : public ::testing::Test, protected HttpsTest {};

TEST_F(HttpsDownload, TrustedCertificateGivesTheWholeFile)
{
    if (!ReadSetup("LOOPBACK")) {
        FAIL() << kNeedsServer;
    }
    ASSERT_FALSE(HasFailure());
    CTrustedRoot trusted(m_listener.cert);
    ASSERT_TRUE(trusted.Problem().empty()) << trusted.Problem();

    CScratchFolder scratch;
    const std::string dest = scratch.Path("components.bin");
    CDownloadRun run(m_listener.url, dest);
    EXPECT_EQ(run.Result(), 0);
    for (const CapturedMessageBox& box : run.Boxes()) {
        ADD_FAILURE() << "box: " << box.text;
    }
    const std::string received = ReadWholeFile(dest);
    EXPECT_EQ(received.size(), m_expected.size());
    EXPECT_TRUE(received == m_expected) << "the file differs from the one served";
}

// A redirect that leaves https is refused: the file is never fetched over plain http,
// whatever the client would do on its own (Wine follows it silently). The code is
// ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, the client's name for exactly this redirect.
TEST_F(HttpsDownload, RedirectToPlainHttpIsRefusedBeforeAnyPlainRequest)
{
    if (!ReadSetup("LOOPBACK")) {
        FAIL() << kNeedsServer;
    }
    ASSERT_FALSE(HasFailure());
    CTrustedRoot trusted(m_listener.cert);
    ASSERT_TRUE(trusted.Problem().empty()) << trusted.Problem();
    CHttpTestServer plain;
    plain.On("/components.bin", ServeBody(m_expected));
    // The listener's own origin, asked to redirect to the plain server.
    const std::string origin = m_listener.url.substr(0, m_listener.url.find('/', std::string("https://").size()));
    const std::string url = origin + "/redirect?to=" + plain.Url("/components.bin");

    CScratchFolder scratch;
    const std::string dest = scratch.Path("components.bin");
    const Clock::time_point started = Clock::now();
    CDownloadRun run(url, dest);
    if (!WaitFor([&] { return run.Finished(); }, HangCap())) {
        EndStuckProcess("no return within " + std::to_string(MsSince(started) / 1000) + " s");
    }
    const long long elapsedMs = MsSince(started);
    PrintFigures("returned after " + std::to_string(elapsedMs) + " ms, result " + std::to_string(run.Result()) + ", " +
                 (FileExists(dest) ? std::to_string(FileSizeOf(dest)) + " bytes on disk" : "no file") + ", " +
                 std::to_string(plain.Requests().size()) + " plain requests, " +
                 std::to_string(run.Boxes().size()) + " boxes");

    EXPECT_EQ(run.Result(), 1);
    std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The server redirected a secure (https) download to an insecure address, Error:12040");
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_FALSE(FileExists(dest));
    EXPECT_TRUE(plain.Requests().empty()) << "the file was asked for over plain http";
}

// Certificates the client refuses. It drops the connection before the request is sent,
// and the DLL reports the client's code with the connection message.
struct RefusedCase {
    const char* name;
    const char* listener;
    bool trusted; // whether the certificate is among the trusted roots meanwhile
    const char* text;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedCertificate : public ::testing::TestWithParam<RefusedCase>, protected HttpsTest {};

TEST_P(RefusedCertificate, ShowsTheClientsCodeAndLeavesNoFile)
{
    const RefusedCase& c = GetParam();
    if (!ReadSetup(c.listener)) {
        FAIL() << kNeedsServer;
    }
    ASSERT_FALSE(HasFailure());
    std::unique_ptr<CTrustedRoot> trusted;
    if (c.trusted) {
        trusted = std::make_unique<CTrustedRoot>(m_listener.cert);
        ASSERT_TRUE(trusted->Problem().empty()) << trusted->Problem();
    }

    CScratchFolder scratch;
    const std::string dest = scratch.Path("components.bin");
    CDownloadRun run(m_listener.url, dest);
    EXPECT_EQ(run.Result(), 1);
    std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_FALSE(FileExists(dest));
}

// The codes are WinINet's: 12045 ERROR_INTERNET_INVALID_CA, 12038
// ERROR_INTERNET_SEC_CERT_CN_INVALID, 12037 ERROR_INTERNET_SEC_CERT_DATE_INVALID. Trust
// does not make up for a wrong name or an old date.
INSTANTIATE_TEST_SUITE_P(
    Certificates, RefusedCertificate,
    ::testing::Values(
        RefusedCase{"Untrusted", "LOOPBACK", false, "An error occurred connecting to the server, Error:12045"},
        RefusedCase{"ForAnotherHost", "OTHER_HOST", true, "An error occurred connecting to the server, Error:12038"},
        RefusedCase{"Expired", "EXPIRED", true, "An error occurred connecting to the server, Error:12037"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return param.param.name; });

// A body in chunks cut short over https: WinINet ends it as if it were whole, the DLL
// does not. A broken transfer, tried again under /retries; the good file stays.
class CutChunksOverHttps : public ::testing::TestWithParam<const char*>, protected HttpsTest {};

TEST_P(CutChunksOverHttps, AreABrokenTransferAndKeepTheFile)
{
    ASSERT_TRUE(ReadSetup("LOOPBACK")) << kNeedsServer;
    ASSERT_FALSE(HasFailure());
    CTrustedRoot trusted(m_listener.cert);
    ASSERT_TRUE(trusted.Problem().empty()) << trusted.Problem();
    const std::string origin = m_listener.url.substr(0, m_listener.url.find('/', std::string("https://").size()));

    CScratchFolder scratch;
    const std::string dest = scratch.Path("components.bin");
    WriteWholeFile(dest, "the good file");
    const ExCall call =
        DownloadEx(origin + "/chunked-cut/components.bin?at=" + GetParam(), dest, "/silent /retries=1");
    PrintFigures("result " + std::to_string(call.result) + " after " + std::to_string(call.seconds) + " s, \"" +
                 call.errorText + "\"");
    EXPECT_EQ(call.result, 1);
    EXPECT_EQ(call.errorText, "An error occurred while downloading the file, Error:12030");
    EXPECT_TRUE(ReadWholeFile(dest) == "the good file") << FileSizeOf(dest) << " bytes at the destination";
    EXPECT_EQ(NamesBeside(dest), std::vector<std::string>{"components.bin"});
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutChunksOverHttps, ::testing::Values("inside", "boundary"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "inside" ? "InsideAChunk" : "OnAChunkBoundary";
                         });

} // namespace
