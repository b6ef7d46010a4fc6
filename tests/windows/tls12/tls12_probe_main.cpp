// The probe's entry: its cases, or "--trust-root CA.der", which adds that authority to the
// machine's trusted roots of the prefix (the script's set-up step; the prefix is the run's
// own, so nothing is taken out again).
#include "tls12_setup.h"

#include "scratch_folder.h"
#include "unique_handle_core.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char kNeedsTls12Server[] = "no TLS server: the IH_TLS12_* variables are not set; run through run_tls12_test.sh, "
                                 "which boots the prefix and starts the server";

std::string ListenerOrigin(const char* name)
{
    const std::string variable = std::string("IH_TLS12_") + name + "_ORIGIN";
    const char* value = std::getenv(variable.c_str());
    return value != nullptr ? value : "";
}

std::string ExpectedFile()
{
    const char* path = std::getenv("IH_TLS12_EXPECTED");
    return path != nullptr && *path != '\0' ? ReadWholeFile(std::string(path)) : std::string();
}

std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

namespace {

struct CertStoreTraits {
    using Handle = HCERTSTORE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { ::CertCloseStore(handle, 0); }
};
using CCertStore = CUniqueHandle<CertStoreTraits>;

// The store's handle is closed before the process ends: Wine writes a registry store's
// changes then.
int TrustRoot(const char* derPath)
{
    const std::string der = ReadWholeFile(std::string(derPath));
    CCertStore roots(::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_A, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, "ROOT"));
    if (der.empty() || !roots ||
        !::CertAddEncodedCertificateToStore(roots.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                            static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                            nullptr)) {
        std::fprintf(stderr, "cannot trust %s: error %lu\n", derPath, ::GetLastError());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--trust-root") == 0) {
        return TrustRoot(argv[2]);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
