// Benchmark driver for scripts/bench-download-speed (not shipped). In one process and one
// Wine, it times the download of one URL six ways: GetFileFromURL (the plain export, with
// its dialog), GetFileFromURLExA (the extended call, with its dialog and no options, and
// with /silent), and a bare WinINet read loop with 1024-byte and with 65,536-byte reads, the
// latter also with the file flushed to the disk at its end, as the extended call does
// before it puts the file in place.
//
//   download_speed_bench URL DEST [ROUNDS [SLOW_ROUNDS]]
//
// Each round runs every contender once, the order turning by one each round; the two that
// read 1024 bytes at a time (seconds each for a large file) run only in the first
// SLOW_ROUNDS rounds (default 3). Each contender starts on a settled machine (Settle). The
// figures still vary from run to run with what else the machine does, so the report gives
// the medians, their ratios, and the median of the ratios within each round. A
// failed download through the DLL shows a box, which is printed and answered. Exit code 0
// when every download succeeded, 1 when one failed, 2 for a wrong command line.
#include "bare_download.h"
#include "bench_clock.h"
#include "installhelper.h"
#include "scratch_folder.h"
#include "window_watch.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Contender {
    const char* name;
    bool slow;
    std::vector<double> times; // by round; a negative time: not run in that round
};

enum Which { kPlain, kExtended, kSilent, kLoop1024, kLoop, kLoopFlushed, kCount };

double MiBPerSecond(unsigned long long bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1048576.0 / (ms / 1000.0) : 0;
}

std::vector<double> TimesRun(const Contender& contender)
{
    std::vector<double> run;
    for (double ms : contender.times) {
        if (ms >= 0) {
            run.push_back(ms);
        }
    }
    return run;
}

// Between two contenders: the previous file goes to the disk, untimed, and is deleted, and
// the machine is left alone for half a second. Measured here: the same loop run right after
// another download took half as long again as the one before it, and the pause ended that,
// so without it each contender's time would depend on which one ran before it.
void Settle(const std::string& dest)
{
    HANDLE file = ::CreateFileA(dest.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::FlushFileBuffers(file);
        ::CloseHandle(file);
    }
    ::DeleteFileA(dest.c_str());
    ::Sleep(500);
}

// The median over the rounds of a's time divided by b's time in the same round.
double MedianRatioByRound(const Contender& a, const Contender& b)
{
    std::vector<double> ratios;
    for (std::size_t round = 0; round < a.times.size() && round < b.times.size(); ++round) {
        if (a.times[round] >= 0 && b.times[round] > 0) {
            ratios.push_back(a.times[round] / b.times[round]);
        }
    }
    return Median(ratios);
}

// The medians and the ratios that the goals speak of.
void PrintSummary(const Contender (&contenders)[kCount], unsigned long long bytes)
{
    std::printf("medians:\n");
    double medians[kCount] = {};
    for (int i = 0; i < kCount; ++i) {
        const std::vector<double> run = TimesRun(contenders[i]);
        medians[i] = Median(run);
        std::printf("  %-40s %8.0f ms, %7.1f MiB/s (%zu rounds)\n", contenders[i].name, medians[i],
                    MiBPerSecond(bytes, medians[i]), run.size());
    }
    // One median time over another: of the plain export over the extended call, that is the
    // extended call's rate over the plain export's.
    const auto over = [&](int top, int bottom) { return medians[bottom] > 0 ? medians[top] / medians[bottom] : 0.0; };
    std::printf("  extended rate / plain export rate:          %6.2f (goal: 8 or more); /silent: %.2f\n",
                over(kPlain, kExtended), over(kPlain, kSilent));
    std::printf("  extended time / bare 65536-byte loop time:  %6.2f (goal: 1.10 or less); /silent: %.2f\n",
                over(kExtended, kLoop), over(kSilent, kLoop));
    std::printf("    the same, median of the ratios by round:  %6.2f; /silent: %.2f\n",
                MedianRatioByRound(contenders[kExtended], contenders[kLoop]),
                MedianRatioByRound(contenders[kSilent], contenders[kLoop]));
    std::printf("  against the loop that flushes the file:     %6.2f; /silent: %.2f\n", over(kExtended, kLoopFlushed),
                over(kSilent, kLoopFlushed));
    std::printf("    the same, median of the ratios by round:  %6.2f; /silent: %.2f\n",
                MedianRatioByRound(contenders[kExtended], contenders[kLoopFlushed]),
                MedianRatioByRound(contenders[kSilent], contenders[kLoopFlushed]));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: download_speed_bench URL DEST [ROUNDS [SLOW_ROUNDS]]\n");
        return 2;
    }
    const std::string url = argv[1];
    const std::string dest = argv[2];
    const int rounds = argc >= 4 ? std::atoi(argv[3]) : 3;
    const int slowRounds = argc >= 5 ? std::atoi(argv[4]) : 3;
    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    if (dll == nullptr || rounds < 1 || slowRounds < 1) {
        std::fprintf(stderr, "download_speed_bench: cannot load installhelper.dll, or no rounds\n");
        return 2;
    }
    auto plain = reinterpret_cast<PFN_GETFILEFROMURL>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetFileFromURL")));
    auto extended =
        reinterpret_cast<PFN_GETFILEFROMURLEXA>(reinterpret_cast<void*>(::GetProcAddress(dll, "GetFileFromURLExA")));
    CMessageBoxWatcher boxes(::GetCurrentProcessId(), [](const CapturedMessageBox& box) {
        std::fprintf(stderr, "download_speed_bench: message box: %s\n", box.text.c_str());
    });

    Contender contenders[kCount] = {{"GetFileFromURL (plain export, dialog)", true, {}},
                                    {"GetFileFromURLExA (extended, dialog)", false, {}},
                                    {"GetFileFromURLExA /silent", false, {}},
                                    {"bare WinINet loop, 1024-byte reads", true, {}},
                                    {"bare WinINet loop, 65536-byte reads", false, {}},
                                    {"the same, flushed at the end", false, {}}};
    bool allOk = true;
    unsigned long long bytes = 0;
    std::printf("%s, %d rounds (%d of the 1024-byte contenders), the order turning\n", url.c_str(), rounds,
                slowRounds < rounds ? slowRounds : rounds);
    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : contenders) {
            contender.times.push_back(-1);
        }
        for (int step = 0; step < kCount; ++step) {
            const int which = (round + step) % kCount;
            if (contenders[which].slow && round >= slowRounds) {
                continue;
            }
            Settle(dest);
            const double start = NowMs();
            bool ok = false;
            unsigned long long loopBytes = 0;
            switch (which) {
            case kPlain: ok = plain(url.c_str(), dest.c_str()) == 0; break;
            case kExtended: ok = extended(url.c_str(), dest.c_str(), "") == 0; break;
            case kSilent: ok = extended(url.c_str(), dest.c_str(), "/silent") == 0; break;
            case kLoop1024: ok = DownloadBare("download_speed_bench", url, dest, 1024, false, loopBytes); break;
            case kLoop: ok = DownloadBare("download_speed_bench", url, dest, 65536, false, loopBytes); break;
            default: ok = DownloadBare("download_speed_bench", url, dest, 65536, true, loopBytes); break;
            }
            const double ms = NowMs() - start;
            bytes = FileSizeOf(dest);
            allOk = allOk && ok;
            contenders[which].times.back() = ms;
            std::printf("  round %d: %-40s %8.0f ms, %7.1f MiB/s, %s, %llu bytes\n", round + 1,
                        contenders[which].name, ms, MiBPerSecond(bytes, ms), ok ? "ok" : "FAILED", bytes);
        }
    }
    PrintSummary(contenders, bytes);
    std::printf("%s\n", allOk ? "every download succeeded" : "a download FAILED");
    return allOk ? 0 : 1;
}
