// Benchmark driver for scripts/bench-download-signed (not shipped). It times silent
// downloads through installhelper.dll's GetFileFromURLExA of one file, signed by its
// publisher, three ways: with /sha256 alone, with /sig=auto and the publisher's key alone,
// and with both; the rounds rotate which goes first.
//
//   download_signed_bench URL DEST SHA256 KEY [ROUNDS]
//
// URL + ".sig" is the file's signature file. Exit code 0 when every download succeeded, 1
// when one failed, 2 for a wrong command line.
#include "bench_clock.h"
#include "installhelper.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <typename Function>
Function ExportOf(HMODULE dll, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(dll, name)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: download_signed_bench URL DEST SHA256 KEY [ROUNDS]\n");
        return 2;
    }
    const std::string url = argv[1];
    const std::string dest = argv[2];
    const int rounds = argc == 6 ? std::atoi(argv[5]) : 3;
    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    auto download = dll != nullptr ? ExportOf<PFN_GETFILEFROMURLEXA>(dll, "GetFileFromURLExA") : nullptr;
    auto errorText = dll != nullptr ? ExportOf<PFN_GETLASTERRORTEXTA>(dll, "GetLastErrorTextA") : nullptr;
    if (rounds < 1 || download == nullptr || errorText == nullptr) {
        std::fprintf(stderr, "download_signed_bench: cannot load installhelper.dll and its extended calls\n");
        return 2;
    }
    const char* const names[] = {"/sha256", "/sig", "/sha256 /sig"};
    const std::string hash = std::string(" /sha256=") + argv[3];
    const std::string signature = std::string(" /sig=auto /key=") + argv[4];
    const std::string options[] = {"/silent" + hash, "/silent" + signature, "/silent" + hash + signature};

    bool allOk = true;
    std::vector<double> times[3];
    for (int round = 0; round < rounds; ++round) {
        double ms[3] = {};
        for (int k = 0; k < 3; ++k) {
            const int way = (round + k) % 3;
            // A destination that already is the file would cost no download: each goes first.
            ::DeleteFileA(dest.c_str());
            const double start = NowMs();
            const int result = download(url.c_str(), dest.c_str(), options[way].c_str());
            ms[way] = NowMs() - start;
            if (result != 0) {
                char text[512] = {};
                errorText(text, sizeof text);
                std::printf("    FAILED (%s): %s\n", names[way], text);
                allOk = false;
            }
        }
        for (int way = 0; way < 3; ++way) {
            times[way].push_back(ms[way]);
        }
        std::printf("  round %d: /sha256 %8.0f ms, /sig %8.0f ms, /sha256 /sig %8.0f ms\n", round + 1, ms[0], ms[1],
                    ms[2]);
    }
    const double hashed = Median(times[0]);
    const double signedMs = Median(times[1]);
    const double both = Median(times[2]);
    std::printf("median of %d rounds: /sha256 %8.0f ms, /sig %8.0f ms, /sha256 /sig %8.0f ms\n", rounds, hashed,
                signedMs, both);
    std::printf("ratio /sig to /sha256 alone: %.3f; /sha256 /sig to /sha256 alone: %.3f\n",
                hashed > 0 ? signedMs / hashed : 0.0, hashed > 0 ? both / hashed : 0.0);
    std::printf("%s\n", allOk ? "every download succeeded" : "a download FAILED");
    return allOk ? 0 : 1;
}
