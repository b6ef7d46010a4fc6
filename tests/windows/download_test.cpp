// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void Dump(const CDownloadRun& run)
{
    for (const DisplayEvent& e : run.Events()) {
        std::printf("kind=%d control=%d value=%ld text=[%s]\n", e.kind, e.control, e.value, e.text.c_str());
    }
    for (const CapturedMessageBox& b : run.Boxes()) {
        std::printf("box [%s] [%s] icon=%d\n", b.caption.c_str(), b.text.c_str(), b.hasIcon);
    }
}

TEST(Explore, Basic)
{
    DWORD tStart = GetTickCount();
    struct Timer { DWORD t; ~Timer() { std::printf("server gone at %lu\n", GetTickCount() - t); } } timer{tStart};
    CHttpTestServer server;
    std::string body = PatternBody(300000);
    server.On("/file", ServeBody(body));
    server.On("/cut", [](CHttpExchange& e) { e.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + std::string(4000, 'x')); e.CloseAfter(); });
    server.On("/abc", [](CHttpExchange& e) { e.Send("HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n" + std::string(4000, 'x')); e.CloseAfter(); });
    server.On("/nostatus", [](CHttpExchange& e) { e.Send("HTTP/1.1 \r\n\r\nxyz"); e.CloseAfter(); });
    server.On("/garbage", [](CHttpExchange& e) { e.Send("garbage\r\n\r\nxyz"); e.CloseAfter(); });
    server.On("/redir", ServeRedirect(server.Url("/file")));
    CScratchFolder scratch;
    for (const char* path : {"/file", "/cut", "/abc", "/nostatus", "/garbage", "/redir", "/missing"}) {
        std::string dest = scratch.Path("out.bin");
        DWORD t0 = GetTickCount();
        CDownloadRun run(server.Url(path), dest);
        int result = run.Result();
        std::printf("time %lu ms\n", GetTickCount() - t0);
        std::printf("==== %s result %d exists %d size %zu\n", path, result, FileExists(dest), ReadWholeFile(dest).size());
        Dump(run);
        std::printf("destroyed at %lu ms\n", GetTickCount() - t0);
        ::DeleteFileA(dest.c_str());
        run.~CDownloadRun(); new (&run) CDownloadRun("", dest); std::printf("after dtor %lu ms\n", GetTickCount() - t0);
    }
    std::printf("loop done at %lu\n", GetTickCount() - tStart);
    for (const HttpRequest& r : server.Requests()) {
        std::printf("%s %s\n", r.method.c_str(), r.target.c_str());
        for (auto& h : r.headers) std::printf("   [%s]: [%s]\n", h.first.c_str(), h.second.c_str());
    }
}

} // namespace
