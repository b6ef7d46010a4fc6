// Benchmark driver for scripts/bench-download-checks (not shipped). It times silent
// downloads through installhelper.dll's GetFileFromURLExA with and without /sha256, the
// rounds alternating which goes first, and then runs one download of a file whose first
// answer breaks off, with /retries=1 and /sha256, for the script to count what the server
// sent.
//
//   download_checks_bench BASE_URL DEST SHA256 [ROUNDS]
//
// BASE_URL + "/whole" is the file served whole, BASE_URL + "/flaky" the one that breaks off
// once. Exit code 0 when every download succeeded, 1 when one failed, 2 for a wrong command
// line.
#include "bench_clock.h"
#include "installhelper.h"

#include <windows.h>

#include <algorithm>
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
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: download_checks_bench BASE_URL DEST SHA256 [ROUNDS]\n");
        return 2;
    }
    const std::string base = argv[1];
    const std::string dest = argv[2];
    const std::string sha256 = argv[3];
    const int rounds = argc == 5 ? std::atoi(argv[4]) : 3;
    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    auto download = dll != nullptr ? ExportOf<PFN_GETFILEFROMURLEXA>(dll, "GetFileFromURLExA") : nullptr;
    auto errorText = dll != nullptr ? ExportOf<PFN_GETLASTERRORTEXTA>(dll, "GetLastErrorTextA") : nullptr;
    if (rounds < 1 || download == nullptr || errorText == nullptr) {
        std::fprintf(stderr, "download_checks_bench: cannot load installhelper.dll and its extended calls\n");
        return 2;
    }

    bool allOk = true;
    auto timed = [&](const std::string& url, const std::string& options) {
        const double start = NowMs();
        const int result = download(url.c_str(), dest.c_str(), options.c_str());
        const double ms = NowMs() - start;
        if (result != 0) {
            char text[512] = {};
            errorText(text, sizeof text);
            std::printf("    FAILED (%s): %s\n", options.c_str(), text);
            allOk = false;
        }
        return ms;
    };

    const std::string whole = base + "/whole";
    const std::string plain = "/silent";
    const std::string hashed = "/silent /sha256=" + sha256;
    std::vector<double> plainTimes;
    std::vector<double> hashedTimes;
    for (int i = 0; i < rounds; ++i) {
        double plainMs = 0;
        double hashedMs = 0;
        if (i % 2 == 0) {
            plainMs = timed(whole, plain);
            hashedMs = timed(whole, hashed);
        } else {
            hashedMs = timed(whole, hashed);
            plainMs = timed(whole, plain);
        }
        plainTimes.push_back(plainMs);
        hashedTimes.push_back(hashedMs);
        std::printf("  round %d: without /sha256 %8.0f ms, with /sha256 %8.0f ms\n", i + 1, plainMs, hashedMs);
    }
    const double plainMedian = Median(plainTimes);
    const double hashedMedian = Median(hashedTimes);
    std::printf("median of %d rounds: without %8.0f ms, with %8.0f ms, ratio with / without %.3f\n", rounds,
                plainMedian, hashedMedian, plainMedian > 0 ? hashedMedian / plainMedian : 0.0);

    const double resumeMs = timed(base + "/flaky", "/silent /retries=1 /sha256=" + sha256);
    std::printf("broken once at 40 %%, /retries=1 /sha256: %.0f ms (with the 1 s wait before the retry)\n", resumeMs);
    std::printf("%s\n", allOk ? "every download succeeded" : "a download FAILED");
    return allOk ? 0 : 1;
}
