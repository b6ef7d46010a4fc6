// Benchmark driver for scripts/bench-queue (not shipped): the download queue's export,
// GetFilesFromURLsExW with /silent, against bare WinINet loops doing the same work, and the
// queue's peak working set. Figures only; nothing here judges them.
//
//   queue_bench small BASE_URL DEST_DIR ROUNDS   100 files of 10 KB (small0 ... small99) from
//                                                one host: the queue, and one session
//                                                fetching them in turn over its connection
//   queue_bench parallel BASE_URL DEST_DIR ROUNDS  4 files of 16 MiB (big0 ... big3): the
//                                                queue with /parallel=4, and four threads
//                                                each running a bare loop
//   queue_bench single BASE_URL DEST_DIR ROUNDS  1 file of 64 MiB (huge): the queue, and the
//                                                bare 64 KiB loop flushing its file
//   queue_bench memory BASE_URL DEST_DIR COUNT   COUNT files of 1 KB (tiny0 ...): the peak
//                                                working set of this process after the queue
//
// Each timed case prints the median milliseconds of both contenders and their ratio (queue
// time over bare time). Exit code 0 when every download succeeded.
#include "bare_download.h"
#include "bench_clock.h"
#include "installhelper.h"

#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// name + number for each file, as the list's lines.
std::wstring ListOf(const std::string& base, const std::string& dir, const char* name, int count)
{
    std::wstring list;
    for (int i = 0; i < count; ++i) {
        const std::string file = name + std::to_string(i);
        list += Wide(base + "/" + file) + L"\t" + Wide(dir + "\\" + file) + L"\n";
    }
    return list;
}

bool RunQueue(const std::wstring& list, const wchar_t* options)
{
    HMODULE dll = ::LoadLibraryA("installhelper.dll");
    auto call = dll != nullptr ? reinterpret_cast<PFN_GETFILESFROMURLSEXW>(
                                     reinterpret_cast<void (*)()>(::GetProcAddress(dll, "GetFilesFromURLsExW")))
                               : nullptr;
    if (call == nullptr) {
        std::fprintf(stderr, "queue: installhelper.dll or its export is missing\n");
        return false;
    }
    const int result = call(list.c_str(), options);
    if (result != 0) {
        wchar_t text[1024] = {};
        reinterpret_cast<PFN_GETLASTERRORTEXTW>(reinterpret_cast<void (*)()>(::GetProcAddress(dll, "GetLastErrorTextW")))(
            text, 1024);
        std::fwprintf(stderr, L"queue: failed: %ls\n", text);
    }
    return result == 0;
}

// One session, one connection to the host, the files fetched one after another over it, as
// a program that knows its files come from one server would.
bool BareSequence(const std::string& base, const std::string& dir, const char* name, int count)
{
    HINTERNET session = ::InternetOpenA("bare", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    URL_COMPONENTSA parts = {};
    char host[256] = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    ::InternetCrackUrlA(base.c_str(), 0, 0, &parts);
    HINTERNET connection =
        ::InternetConnectA(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    bool ok = connection != nullptr;
    std::vector<char> block(65536);
    for (int i = 0; ok && i < count; ++i) {
        const std::string file = name + std::to_string(i);
        const char* acceptTypes[] = {"*/*", nullptr};
        HINTERNET request = ::HttpOpenRequestA(connection, nullptr, ("/" + file).c_str(), nullptr, nullptr,
                                               acceptTypes, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                                INTERNET_FLAG_KEEP_CONNECTION, 0);
        ok = request != nullptr && ::HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        HANDLE out = ::CreateFileA((dir + "\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD read = 0;
        while (ok && ::InternetReadFile(request, block.data(), 65536, &read) && read != 0) {
            DWORD written = 0;
            ok = ::WriteFile(out, block.data(), read, &written, nullptr) != 0;
        }
        ::CloseHandle(out);
        ::InternetCloseHandle(request);
    }
    ::InternetCloseHandle(connection);
    ::InternetCloseHandle(session);
    return ok;
}

bool BareThreads(const std::string& base, const std::string& dir, const char* name, int count)
{
    std::vector<std::thread> threads;
    std::vector<int> results(count, 0);
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            unsigned long long bytes = 0;
            const std::string file = name + std::to_string(i);
            results[i] = DownloadBare("bare", base + "/" + file, dir + "\\" + file, 65536, true, bytes) ? 1 : 0;
        });
    }
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        threads[i].join();
        ok = ok && results[i] == 1;
    }
    return ok;
}

// The medians of both contenders over the rounds, each round both in turn.
bool Time(const char* what, int rounds, bool (*queue)(), bool (*bare)())
{
    std::vector<double> queueMs;
    std::vector<double> bareMs;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool queueTurn = (round + turn) % 2 == 0;
            const double start = NowMs();
            ok = (queueTurn ? queue() : bare()) && ok;
            (queueTurn ? queueMs : bareMs).push_back(NowMs() - start);
        }
    }
    const double q = Median(queueMs);
    const double b = Median(bareMs);
    std::printf("%s: queue %.0f ms, bare %.0f ms, queue/bare %.2f (speed bare/queue %.2f)\n", what, q, b, q / b,
                b / q);
    return ok;
}

std::string g_base;
std::string g_dir;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: queue_bench small|parallel|single|memory BASE_URL DEST_DIR ROUNDS|COUNT\n");
        return 2;
    }
    const std::string mode = argv[1];
    g_base = argv[2];
    g_dir = argv[3];
    const int number = std::atoi(argv[4]);
    bool ok = false;
    if (mode == "small") {
        ok = Time("100 files of 10 KB, one host", number,
                  [] { return RunQueue(ListOf(g_base, g_dir, "small", 100), L"/silent"); },
                  [] { return BareSequence(g_base, g_dir, "small", 100); });
    } else if (mode == "parallel") {
        ok = Time("4 files of 16 MiB, /parallel=4", number,
                  [] { return RunQueue(ListOf(g_base, g_dir, "big", 4), L"/silent /parallel=4"); },
                  [] { return BareThreads(g_base, g_dir, "big", 4); });
    } else if (mode == "single") {
        ok = Time("1 file of 64 MiB", number, [] { return RunQueue(ListOf(g_base, g_dir, "huge", 1), L"/silent"); },
                  [] { return BareThreads(g_base, g_dir, "huge", 1); });
    } else if (mode == "memory") {
        ok = RunQueue(ListOf(g_base, g_dir, "tiny", number), L"/silent");
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
        std::printf("%d files queued: peak working set %.1f MB\n", number,
                    static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
    }
    return ok ? 0 : 1;
}
