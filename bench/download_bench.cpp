// Benchmark driver for scripts/bench-download (not shipped). It times the download of one
// URL through installhelper.dll's GetFileFromURL, with its dialog, against a plain WinINet
// read loop of the same block size in the same process, and counts how often the dialog's
// caption, bar and labels were changed during each download through the DLL.
//
//   download_bench URL DLL_DEST LOOP_DEST [ROUNDS]
//
// The rounds alternate which contender goes first; the medians and their ratio close the
// report. The DLL is loaded by name from the program's folder, as a host loads it. The
// dialog's changes are those the tests see, from their dialog recorder (a hook on the
// calling thread that gets every message sent to the dialog's windows before they do). A
// message box (a failed download) is printed and answered with OK by the tests' window
// watcher, so that a run never waits for a person. Exit code 0 when every download
// succeeded, 1 when one failed, 2 for a wrong command line.
#include "bare_download.h"
#include "bench_clock.h"
#include "installhelper.h"
#include "dialog_recorder.h"
#include "scratch_folder.h"
#include "window_watch.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The plain export's read size, which the baseline loop reads with too.
const DWORD kBlockSize = 1024;

struct ModuleCloser {
    void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
using CModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser>;

struct DllRound {
    int result = -1;
    double ms = 0;
    std::vector<DisplayEvent> events; // milliseconds since the call began
    double destroyedMs = -1;
};

DllRound DownloadThroughDll(PFN_GETFILEFROMURL getFileFromUrl, const std::string& url, const std::string& dest)
{
    DllRound round;
    CDialogRecorder recorder;
    const double start = NowMs();
    recorder.RecordDuring([&] { round.result = getFileFromUrl(url.c_str(), dest.c_str()); });
    round.ms = NowMs() - start;
    round.events = recorder.Events();
    round.destroyedMs = recorder.DestroyedAtMs();
    return round;
}

struct LoopRound {
    bool ok = false;
    double ms = 0;
    unsigned long long bytes = 0;
};

LoopRound DownloadThroughLoop(const std::string& url, const std::string& dest)
{
    LoopRound round;
    const double start = NowMs();
    round.ok = DownloadBare("download_bench", url, dest, kBlockSize, false, round.bytes);
    round.ms = NowMs() - start;
    return round;
}

// What one round through the DLL showed, in figures.
struct DisplaySummary {
    int captions = 0;        // caption texts set, "N% of ... Completed"
    int statusTexts = 0;
    int rates = 0;
    int timesLeft = 0;
    int barPositions = 0;
    long barTop = -1;        // the last range set; -1 when none was
    long lastBarPosition = -1;
    double firstStatusMs = -1;
    double bodyStartMs = -1; // the last status text before the first caption: "Retrieving the file"
    double lastBlockMs = -1; // the last caption or bar change
    double finishedMs = -1;  // the end report arrived
    double destroyedMs = -1;
    std::vector<double> rateTimes;
    std::string firstCaption, lastCaption, lastRate, lastTimeLeft, lastStatus;
};

DisplaySummary Summarize(const DllRound& round)
{
    DisplaySummary summary;
    summary.destroyedMs = round.destroyedMs;
    for (const DisplayEvent& event : round.events) {
        switch (event.kind) {
        case DisplayEvent::Text:
            if (event.control == kDialogCaption) {
                ++summary.captions;
                if (summary.firstCaption.empty()) {
                    summary.firstCaption = event.text;
                }
                summary.lastCaption = event.text;
                summary.lastBlockMs = event.atMs;
            } else if (event.control == kStatusLine) {
                if (summary.statusTexts++ == 0) {
                    summary.firstStatusMs = event.atMs;
                }
                if (summary.captions == 0) {
                    summary.bodyStartMs = event.atMs;
                }
                summary.lastStatus = event.text;
            } else if (event.control == kRate) {
                ++summary.rates;
                summary.rateTimes.push_back(event.atMs);
                summary.lastRate = event.text;
            } else if (event.control == kTimeLeft) {
                ++summary.timesLeft;
                summary.lastTimeLeft = event.text;
            }
            break;
        case DisplayEvent::BarRange:
            summary.barTop = event.value;
            break;
        case DisplayEvent::BarPosition:
            ++summary.barPositions;
            summary.lastBarPosition = event.value;
            summary.lastBlockMs = event.atMs;
            break;
        case DisplayEvent::ClipStop:
            // The dialog stops the clip when the worker's end report arrives.
            summary.finishedMs = event.atMs;
            break;
        default:
            break;
        }
    }
    return summary;
}

double MiBPerSecond(unsigned long long bytes, double ms)
{
    return ms > 0 ? static_cast<double>(bytes) / 1048576.0 / (ms / 1000.0) : 0;
}

void PrintDisplay(const DisplaySummary& s, double callMs)
{
    const double body = s.bodyStartMs >= 0 && s.lastBlockMs >= s.bodyStartMs ? s.lastBlockMs - s.bodyStartMs : 0;
    std::printf("    milliseconds into the call: first status text %.0f, body from %.0f to %.0f, end report %.0f,\n"
                "      dialog destroyed %.0f, return %.0f\n",
                s.firstStatusMs, s.bodyStartMs, s.lastBlockMs, s.finishedMs, s.destroyedMs, callMs);
    std::printf("    caption \"N%% of ... Completed\": set %d times, first \"%s\", last \"%s\"\n", s.captions,
                s.firstCaption.c_str(), s.lastCaption.c_str());
    std::printf("    progress bar: top %ld, position set %d times, last position %ld\n", s.barTop, s.barPositions,
                s.lastBarPosition);
    std::printf("    transfer rate: set %d times in a body of %.0f ms", s.rates, body);
    if (!s.rateTimes.empty()) {
        std::printf(", first %.0f ms into the body", s.rateTimes.front() - s.bodyStartMs);
        std::vector<double> gaps;
        for (std::size_t i = 1; i < s.rateTimes.size(); ++i) {
            gaps.push_back(s.rateTimes[i] - s.rateTimes[i - 1]);
        }
        if (!gaps.empty()) {
            std::printf(", then every %.0f to %.0f ms (median %.0f)", *std::min_element(gaps.begin(), gaps.end()),
                        *std::max_element(gaps.begin(), gaps.end()), Median(gaps));
        }
        std::printf(", last \"%s\"", s.lastRate.c_str());
    }
    std::printf("\n    time left: set %d times%s%s%s\n", s.timesLeft, s.timesLeft > 0 ? ", last \"" : "",
                s.lastTimeLeft.c_str(), s.timesLeft > 0 ? "\"" : "");
    std::printf("    status line: set %d times, last \"%s\"\n", s.statusTexts, s.lastStatus.c_str());
}

int Usage()
{
    std::fprintf(stderr, "usage: download_bench URL DLL_DEST LOOP_DEST [ROUNDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        return Usage();
    }
    const std::string url = argv[1];
    const std::string dllDest = argv[2];
    const std::string loopDest = argv[3];
    const int rounds = argc == 5 ? std::atoi(argv[4]) : 3;
    if (rounds < 1) {
        return Usage();
    }

    CModuleHandle dll(::LoadLibraryA("installhelper.dll"));
    if (!dll) {
        std::fprintf(stderr, "download_bench: cannot load installhelper.dll, error %lu\n",
                     static_cast<unsigned long>(::GetLastError()));
        return 1;
    }
    auto getFileFromUrl =
        reinterpret_cast<PFN_GETFILEFROMURL>(reinterpret_cast<void*>(::GetProcAddress(dll.get(), "GetFileFromURL")));
    if (getFileFromUrl == nullptr) {
        std::fprintf(stderr, "download_bench: installhelper.dll has no export GetFileFromURL\n");
        return 1;
    }
    // A failed download shows a box: print it and answer it, so that a run never waits.
    CMessageBoxWatcher boxes(::GetCurrentProcessId(), [](const CapturedMessageBox& box) {
        std::fprintf(stderr, "download_bench: message box: %s\n", box.text.c_str());
    });

    bool allOk = true;
    std::vector<double> dllTimes;
    std::vector<double> loopTimes;
    unsigned long long bytes = 0;
    std::printf("%s, %d rounds, the order alternating\n", url.c_str(), rounds);
    for (int i = 0; i < rounds; ++i) {
        DllRound dllRound;
        LoopRound loopRound;
        if (i % 2 == 0) {
            dllRound = DownloadThroughDll(getFileFromUrl, url, dllDest);
            loopRound = DownloadThroughLoop(url, loopDest);
        } else {
            loopRound = DownloadThroughLoop(url, loopDest);
            dllRound = DownloadThroughDll(getFileFromUrl, url, dllDest);
        }
        const unsigned long long dllBytes = FileSizeOf(dllDest);
        bytes = loopRound.bytes;
        allOk = allOk && dllRound.result == 0 && loopRound.ok;
        dllTimes.push_back(dllRound.ms);
        loopTimes.push_back(loopRound.ms);

        std::printf("  round %d:\n", i + 1);
        std::printf("    GetFileFromURL:   %8.0f ms, %6.1f MiB/s, result %d, %llu bytes written\n", dllRound.ms,
                    MiBPerSecond(dllBytes, dllRound.ms), dllRound.result, dllBytes);
        std::printf("    plain WinINet:    %8.0f ms, %6.1f MiB/s, %s, %llu bytes written\n", loopRound.ms,
                    MiBPerSecond(loopRound.bytes, loopRound.ms), loopRound.ok ? "ok" : "FAILED", loopRound.bytes);
        PrintDisplay(Summarize(dllRound), dllRound.ms);
    }

    const double dllMedian = Median(dllTimes);
    const double loopMedian = Median(loopTimes);
    std::printf("median of %d rounds:\n", rounds);
    std::printf("  GetFileFromURL (with its dialog):                    %8.0f ms, %6.1f MiB/s\n", dllMedian,
                MiBPerSecond(bytes, dllMedian));
    std::printf("  plain WinINet loop (1024-byte reads, WriteFile):     %8.0f ms, %6.1f MiB/s\n", loopMedian,
                MiBPerSecond(bytes, loopMedian));
    std::printf("  ratio GetFileFromURL / plain loop:                   %8.2f\n",
                loopMedian > 0 ? dllMedian / loopMedian : 0.0);
    // Under a Wine virtual desktop the exit code does not come through; this line does.
    std::printf("%s\n", allOk ? "every download succeeded" : "a download FAILED");
    return allOk ? 0 : 1;
}
