// Benchmark driver for scripts/bench-download-speed (not shipped). In one process and one
// Wine, it times the download of one URL six ways: GetFileFromURL (the plain export, with
// its dialog), GetFileFromURLExA (the extended call, with its dialog and no options, and
// with /silent), and a bare WinINet read loop with 1024-byte and with 65,536-byte reads, the
// latter also with the file flushed to the disk at its end, as the extended call does
// before it puts the file in place.
//
//   download_speed_bench URL DEST [ROUNDS]
//
// Each round runs every contender once, the order turning by one each round; the medians
// and their ratios close the report. A failed download through the DLL shows a box, which
// is printed and answered. Exit code 0 when every download succeeded, 1 when one failed, 2
// for a wrong command line.
#include "bare_download.h"
#include "bench_clock.h"
#include "scratch_folder.h"
#include "window_watch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using PlainExport = int(__cdecl*)(const char*, const char*);
using ExtendedExport = int(__cdecl*)(const char*, const char*, const char*);

struct Contender {
    const char* name;
    std::vector<double> times;
};

double MiBPerSecond(unsigned long long bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1048576.0 / (ms / 1000.0) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: download_speed_bench URL DEST [ROUNDS]\n");
        return 2;
    }
    const std::string url = argv[1];
    const std::string dest = argv[2];
    const int rounds = argc == 4 ? std::atoi(argv[3]) : 3;
    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    if (dll == nullptr || rounds < 1) {
        std::fprintf(stderr, "download_speed_bench: cannot load installhelper.dll\n");
        return 2;
    }
    auto plain = reinterpret_cast<PlainExport>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetFileFromURL")));
    auto extended =
        reinterpret_cast<ExtendedExport>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetFileFromURLExA")));
    CMessageBoxWatcher boxes(::GetCurrentProcessId(), [](const CapturedMessageBox& box) {
        std::fprintf(stderr, "download_speed_bench: message box: %s\n", box.text.c_str());
    });

    Contender contenders[] = {{"GetFileFromURL (plain export, dialog)", {}},
                              {"GetFileFromURLExA (extended, dialog)", {}},
                              {"GetFileFromURLExA /silent", {}},
                              {"bare WinINet loop, 1024-byte reads", {}},
                              {"bare WinINet loop, 65536-byte reads", {}},
                              {"the same, flushed at the end", {}}};
    const int count = static_cast<int>(sizeof contenders / sizeof contenders[0]);
    bool allOk = true;
    unsigned long long bytes = 0;
    std::printf("%s, %d rounds, the order turning\n", url.c_str(), rounds);
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < count; ++step) {
            const int which = (round + step) % count;
            ::DeleteFileA(dest.c_str());
            const double start = NowMs();
            bool ok = false;
            unsigned long long loopBytes = 0;
            switch (which) {
            case 0: ok = plain(url.c_str(), dest.c_str()) == 0; break;
            case 1: ok = extended(url.c_str(), dest.c_str(), "") == 0; break;
            case 2: ok = extended(url.c_str(), dest.c_str(), "/silent") == 0; break;
            case 3: ok = DownloadBare("download_speed_bench", url, dest, 1024, false, loopBytes); break;
            case 4: ok = DownloadBare("download_speed_bench", url, dest, 65536, false, loopBytes); break;
            default: ok = DownloadBare("download_speed_bench", url, dest, 65536, true, loopBytes); break;
            }
            const double ms = NowMs() - start;
            bytes = FileSizeOf(dest);
            allOk = allOk && ok;
            contenders[which].times.push_back(ms);
            std::printf("  round %d: %-40s %8.0f ms, %7.1f MiB/s, %s, %llu bytes\n", round + 1,
                        contenders[which].name, ms, MiBPerSecond(bytes, ms), ok ? "ok" : "FAILED", bytes);
        }
    }
    std::printf("median of %d rounds:\n", rounds);
    double medians[6] = {};
    for (int i = 0; i < count; ++i) {
        medians[i] = Median(contenders[i].times);
        std::printf("  %-40s %8.0f ms, %7.1f MiB/s\n", contenders[i].name, medians[i], MiBPerSecond(bytes, medians[i]));
    }
    std::printf("  extended rate / plain export rate:         %6.2f (goal: 8 or more)\n",
                medians[1] > 0 ? medians[0] / medians[1] : 0.0);
    std::printf("  extended /silent rate / plain export rate: %6.2f\n", medians[2] > 0 ? medians[0] / medians[2] : 0.0);
    std::printf("  extended time / bare 65536-byte loop time: %6.2f (goal: 1.10 or less); /silent: %.2f\n",
                medians[4] > 0 ? medians[1] / medians[4] : 0.0, medians[4] > 0 ? medians[2] / medians[4] : 0.0);
    std::printf("  the same against the flushed loop:          %6.2f; /silent: %.2f\n",
                medians[5] > 0 ? medians[1] / medians[5] : 0.0, medians[5] > 0 ? medians[2] / medians[5] : 0.0);
    std::printf("%s\n", allOk ? "every download succeeded" : "a download FAILED");
    return allOk ? 0 : 1;
}
