// The download queue through its export, GetFilesFromURLsExW, against the scripted server:
// one total bar that never moves back, sizes from HEAD or from the first byte, Cancel in the
// middle, /continue with each failure named, one connection for a host's files one after
// another, and /parallel=4 running four at once.
//
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "loaded_dll.h"
#include "resource_ids.h"
#include "scratch_folder.h"
#include "stuck_call.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

struct QueueCall {
    int result = -1;
    std::string errorText;
};

struct ListLine {
    std::string url;
    std::string dest;
};

std::wstring ListOf(const std::vector<ListLine>& lines)
{
    std::wstring list;
    for (const ListLine& line : lines) {
        list += WideFromAscii(line.url) + L"\t" + WideFromUtf8(line.dest) + L"\r\n";
    }
    return list;
}

// One call on this thread (with /silent no window shows).
QueueCall CallQueue(const std::wstring& list, const std::wstring& options)
{
    CLoadedDll dll;
    QueueCall call;
    if (!dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded";
        return call;
    }
    call.result = dll.GetFilesFromURLsExW()(list.c_str(), options.c_str());
    call.errorText = Utf8FromWide(dll.LastErrorText());
    return call;
}

// A 200 whose body comes in pieces with a pause between them, so that a display can be
// watched while it moves.
HttpHandler ServeSlowly(const std::string& body, std::size_t piece, DWORD pauseMs)
{
    return [body, piece, pauseMs](CHttpExchange& exchange) {
        std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        if (!exchange.Send(head) || exchange.Request().method == "HEAD") {
            return;
        }
        for (std::size_t at = 0; at < body.size(); at += piece) {
            ::Sleep(pauseMs);
            if (!exchange.Send(body.substr(at, piece))) {
                return;
            }
        }
    };
}

// The GETs of bodies (not the sizing requests) a server saw.
std::size_t BodyRequests(const CHttpTestServer& server)
{
    const std::vector<HttpRequest> requests = server.Requests();
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [](const HttpRequest& request) {
        return request.method == "GET" && !request.HasHeader("Range");
    }));
}

TEST(DownloadQueue, TenFilesInTheDialogWithOneBarThatNeverMovesBack)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    std::vector<ListLine> lines;
    std::vector<std::string> bodies;
    for (int i = 0; i < 10; ++i) {
        bodies.push_back(PatternBody(24000 + 1000 * i));
        const std::string path = "/file" + std::to_string(i);
        server.On(path, ServeSlowly(bodies.back(), 4000, 25));
        lines.push_back({server.Url(path), scratch.Path("file" + std::to_string(i) + ".bin")});
    }
    const std::wstring list = ListOf(lines);
    CDownloadRun run([&](const CLoadedDll& dll) { return dll.GetFilesFromURLsExW()(list.c_str(), L""); });
    std::vector<int> positions;
    std::vector<std::string> fileLines;
    while (!run.Finished()) {
        HWND dialog = run.Dialog();
        HWND bar = dialog != nullptr ? ::GetDlgItem(dialog, IDC_PROGRESS) : nullptr;
        // The bar's range tells a bar the queue has set up from one being made or destroyed.
        const bool shown = bar != nullptr && ::IsWindowVisible(dialog) && ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0) == 10000;
        const int position = shown ? static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)) : 0;
        // A bar destroyed between the two reads answers 0: only a reading of a bar still there counts.
        if (shown && ::IsWindow(bar) && ::SendMessageW(bar, PBM_GETRANGE, FALSE, 0) == 10000) {
            positions.push_back(position);
            const std::string fileLine = DialogItemText(dialog, IDC_BANNER);
            if (fileLines.empty() || fileLines.back() != fileLine) {
                fileLines.push_back(fileLine);
            }
        }
        ::Sleep(10);
    }
    EXPECT_EQ(run.Result(), 0) << Utf8FromWide(run.ErrorText());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ReadWholeFile(lines[i].dest), bodies[i]) << "file " << i;
    }
    ASSERT_FALSE(positions.empty()) << "the dialog was never seen";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << "the bar moved back";
    EXPECT_GT(positions.back(), 0);
    EXPECT_NE(std::find(fileLines.begin(), fileLines.end(), "File 1 of 10: file0.bin"), fileLines.end());
    std::printf("bar samples: %zu, last %d of 10000; file lines seen: %zu\n", positions.size(), positions.back(),
                fileLines.size());
    for (std::size_t i = 1; i < positions.size(); ++i) {
        if (positions[i] < positions[i - 1]) {
            std::printf("back at sample %zu: %d after %d\n", i, positions[i], positions[i - 1]);
        }
    }
}

TEST(DownloadQueue, ServersThatRefuseHeadAreSizedFromTheFirstByte)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    const int refusals[] = {404, 405, 501};
    std::vector<ListLine> lines;
    for (int status : refusals) {
        const std::string path = "/refuses" + std::to_string(status);
        server.On(path, ServeRefusingHead(PatternBody(5000 + status), status));
        lines.push_back({server.Url(path), scratch.Path(std::to_string(status) + ".bin")});
    }
    const QueueCall call = CallQueue(ListOf(lines), L"/silent");
    EXPECT_EQ(call.result, 0) << call.errorText;
    for (int status : refusals) {
        EXPECT_EQ(ReadWholeFile(scratch.Path(std::to_string(status) + ".bin")), PatternBody(5000 + status));
    }
    std::size_t ranges = 0;
    for (const HttpRequest& request : server.Requests()) {
        ranges += request.method == "GET" && request.Header("Range") == "bytes=0-0" ? 1 : 0;
    }
    EXPECT_EQ(ranges, 3u) << "each refused HEAD is asked again for its first byte";
}

TEST(DownloadQueue, CancelInTheMiddleLeavesNothingPartialAndKeepsTheGoodFiles)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    CGate never;
    const std::string first = PatternBody(30000);
    const std::string held = PatternBody(400000);
    server.On("/first", ServeBody(first));
    server.On("/held", ServeInTwoParts(held, 100000, never));
    server.On("/third", ServeBody("new third"));
    const std::string third = scratch.Path("third.bin");
    WriteWholeFile(third, "the good third from before");
    const std::wstring list = ListOf({{server.Url("/first"), scratch.Path("first.bin")},
                                      {server.Url("/held"), scratch.Path("held.bin")},
                                      {server.Url("/third"), third}});
    CDownloadRun run([&](const CLoadedDll& dll) { return dll.GetFilesFromURLsExW()(list.c_str(), L""); });
    ASSERT_TRUE(run.WaitUntil([&] { return LargestFileBeside(scratch.Path("held.bin")) >= 100000; },
                              "the held file's first part"));
    const Clock::time_point clicked = Clock::now();
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    std::printf("the queue ended %lld ms after Cancel\n", MsSince(clicked));
    EXPECT_EQ(Utf8FromWide(run.ErrorText()), "Cancelled");
    EXPECT_EQ(ReadWholeFile(scratch.Path("first.bin")), first) << "the file done before Cancel stays";
    EXPECT_FALSE(FileExists(scratch.Path("held.bin")));
    EXPECT_EQ(NamesBeside(scratch.Path("held.bin")).size(), 2u) << "only first.bin and third.bin are left";
    EXPECT_EQ(ReadWholeFile(third), "the good third from before");
    never.Open();
}

TEST(DownloadQueue, ContinueTriesEveryFileAndNamesEachFailure)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    server.On("/a", ServeBody("file a"));
    server.On("/c", ServeBody("file c"));
    const std::vector<ListLine> lines = {{server.Url("/a"), scratch.Path("a.bin")},
                                         {server.Url("/b"), scratch.Path("b.bin")},
                                         {server.Url("/c"), scratch.Path("c.bin")},
                                         {server.Url("/d"), scratch.Path("d.bin")}};
    const QueueCall all = CallQueue(ListOf(lines), L"/silent /continue");
    EXPECT_EQ(all.result, 1);
    EXPECT_EQ(all.errorText, "2 of 4 files failed: b.bin (The server answered 404 Not Found); "
                             "d.bin (The server answered 404 Not Found)");
    EXPECT_EQ(ReadWholeFile(scratch.Path("a.bin")), "file a");
    EXPECT_EQ(ReadWholeFile(scratch.Path("c.bin")), "file c");

    CScratchFolder again;
    std::vector<ListLine> stopping = lines;
    for (ListLine& line : stopping) {
        line.dest = again.Path(line.dest.substr(line.dest.find_last_of('\\') + 1));
    }
    const QueueCall first = CallQueue(ListOf(stopping), L"/silent");
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.errorText, "The server answered 404 Not Found");
    EXPECT_TRUE(FileExists(again.Path("a.bin")));
    EXPECT_FALSE(FileExists(again.Path("c.bin"))) << "without /continue the first failure stops the rest";

    const QueueCall kinds = CallQueue(ListOf(lines), L"/silent /continue /return=kind");
    EXPECT_EQ(kinds.errorText, "http 404");
}

TEST(DownloadQueue, ListsAndOptionsThatStopTheCallBeforeAnyRequest)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    const std::wstring url = WideFromAscii(server.Url("/x"));
    const std::wstring dest = WideFromUtf8(scratch.Path("x.bin"));
    struct Case {
        std::wstring list;
        std::wstring options;
        const char* errorText;
    };
    const Case cases[] = {
        {url + L"\t" + dest + L"\n" + url + L" " + dest, L"/silent", "Line 2 of the list is not URL, a tab and FILE"},
        {L"\n\r\n\t" + dest, L"/silent", "Line 3 of the list is not URL, a tab and FILE"},
        {url + L"\t", L"/silent", "Line 1 of the list is not URL, a tab and FILE"},
        {url + L"\t" + dest + L"\t/size=1", L"/silent", "Line 1 of the list is not URL, a tab and FILE"},
        {url + L"\t" + dest, L"/page /continue", "Unknown option: /page"},
        {url + L"\t" + dest, L"/Background", "Unknown option: /Background"},
        {url + L"\t" + dest, L"/silent /parallel=5", "The option /parallel=5 has a value that it does not take"},
    };
    for (const Case& c : cases) {
        const QueueCall call = CallQueue(c.list, c.options);
        EXPECT_EQ(call.result, 1) << c.errorText;
        EXPECT_EQ(call.errorText, c.errorText);
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(CallQueue(L"\r\n", L"/silent").result, 0) << "a list of no file has nothing to fail";
}

TEST(DownloadQueue, CredentialsAreAskedForInTheDialogAndRefusedWhenSilent)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    const std::string body = PatternBody(9000);
    server.On("/open", ServeBody("open file"));
    server.On("/private", ServeAfterCredentials(401, "user:secret", body));
    const std::wstring list = ListOf({{server.Url("/open"), scratch.Path("open.bin")},
                                      {server.Url("/private"), scratch.Path("private.bin")}});
    // Silent first: the client keeps what a person typed for the rest of the process.
    const QueueCall silent = CallQueue(list, L"/silent /return=kind");
    EXPECT_EQ(silent.result, 1);
    EXPECT_EQ(silent.errorText, "http 401") << "nobody is asked under /silent";
    EXPECT_FALSE(FileExists(scratch.Path("private.bin")));

    CDownloadRun run([&](const CLoadedDll& dll) { return dll.GetFilesFromURLsExW()(list.c_str(), L""); });
    ASSERT_TRUE(run.AnswerCredentials("user", "secret"));
    EXPECT_EQ(run.Result(), 0) << Utf8FromWide(run.ErrorText());
    EXPECT_EQ(ReadWholeFile(scratch.Path("private.bin")), body);
}

TEST(DownloadQueue, FilesOfOneHostOneAfterAnotherShareOneConnection)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    std::vector<ListLine> lines;
    for (int i = 0; i < 6; ++i) {
        const std::string path = "/same" + std::to_string(i);
        server.On(path, ServeBody(PatternBody(3000 + i)));
        lines.push_back({server.Url(path), scratch.Path("same" + std::to_string(i) + ".bin")});
    }
    const QueueCall call = CallQueue(ListOf(lines), L"/silent");
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_EQ(BodyRequests(server), 6u);
    EXPECT_EQ(server.Connections(), 1u) << "every request of the queue went over the first connection";
}

TEST(DownloadQueue, ParallelFourRunsFourBodiesAtOnce)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<ListLine> lines;
    for (int i = 0; i < 4; ++i) {
        const std::string body = PatternBody(20000 + i);
        const std::string path = "/p" + std::to_string(i);
        server.On(path, [&, body](CHttpExchange& exchange) {
            if (exchange.Request().method == "GET") {
                const int now = ++running;
                most = std::max(most.load(), now);
                // Held until all four are in (or a few seconds have passed).
                for (int wait = 0; wait < 500 && running.load() < 4 && most.load() < 4; ++wait) {
                    ::Sleep(10);
                }
            }
            exchange.Respond(200, "OK", {}, body);
            if (exchange.Request().method == "GET") {
                --running;
            }
        });
        lines.push_back({server.Url(path), scratch.Path("p" + std::to_string(i) + ".bin")});
    }
    const QueueCall call = CallQueue(ListOf(lines), L"/silent /parallel=4");
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_EQ(most.load(), 4) << "four bodies were asked for at once";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ReadWholeFile(lines[i].dest), PatternBody(20000 + i));
    }
}

} // namespace
