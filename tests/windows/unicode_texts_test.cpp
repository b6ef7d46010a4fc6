// The author's words beyond the system's ANSI code page, whole from the call to the screen:
// a Cyrillic, Polish or Chinese title and source, a Russian or Polish table, and the error
// texts that name such words, through the wide calls on a Western system (code page 1252)
// and on a Russian one (1251; ctest runs the CyrillicSystem cases in that locale). Each
// text is read back from the dialog and its boxes with the wide calls and compared exactly.
// The 8-bit calls read their strings in the ANSI code page and show them as exactly.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "test_pack.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

// A shipped table as the DLL opens it: the source tree's path as Wine names it.
std::wstring TablePath(const char* file)
{
    std::string path = std::string("Z:") + IH_TRANSLATIONS_DIR + "/" + file;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return WideFromAnsi(path);
}

class ACodePage : public ::testing::Test {
protected:
    explicit ACodePage(UINT codePage) : m_codePage(codePage) {}
    void SetUp() override { ASSERT_EQ(::GetACP(), m_codePage) << "the ANSI code page this case is about"; }

private:
    UINT m_codePage;
};

class WesternSystem : public ACodePage {
protected:
    WesternSystem() : ACodePage(1252) {}
};

class CyrillicSystem : public ACodePage {
protected:
    CyrillicSystem() : ACodePage(1251) {}
};

// What the held download's dialog shows, read with the wide calls: the caption (whose
// percentage varies, given as a pattern) and the texts of the controls that the case names.
struct Shown {
    std::string captionPattern;
    std::vector<std::pair<int, std::string>> controls;
};

constexpr std::size_t kPiece = 4096;
constexpr std::size_t kPieces = 30;

// 200 with twice the bytes that it sends: those in pieces, slowly enough for the rate and
// the time left to show, and then nothing until the gate opens.
HttpHandler ServeSlowlyThenHold(const CGate& gate)
{
    return [&gate](CHttpExchange& exchange) {
        const std::string body = PatternBody(kPiece * kPieces);
        if (!exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() * 2) + "\r\n\r\n")) {
            return;
        }
        for (std::size_t i = 0; i < kPieces; ++i) {
            if (!exchange.Send(body.substr(i * kPiece, kPiece))) {
                return;
            }
            ::Sleep(50);
        }
        exchange.Wait(gate);
    };
}

// The dialog halfway through a download that the server holds, then Cancel.
void ExpectHeldDialogShows(const std::wstring& options, const std::wstring& fileName, const Shown& shown)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeSlowlyThenHold(gate));
    CScratchFolder scratch;
    std::wstring errorText;
    CDownloadRun run(CallOf({true, server.Url("/file"), scratch.WidePrefix() + fileName, options}, errorText));
    ASSERT_TRUE(run.WaitUntil([&] { return !run.ControlText(kRate).empty() && !run.ControlText(kTimeLeft).empty(); },
                              "the rate and the time left"));
    const std::string caption = run.ControlText(kDialogCaption);
    EXPECT_TRUE(std::regex_match(caption, std::regex(shown.captionPattern))) << caption;
    for (const auto& control : shown.controls) {
        EXPECT_EQ(run.ControlText(control.first), control.second) << "control " << control.first;
    }
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    gate.Open();
    EXPECT_TRUE(run.Boxes().empty());
}

// A refused download's one box and the error text, both exact.
void ExpectRefusedBox(const std::wstring& options, const std::string& caption, const std::string& text)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    std::wstring errorText;
    CDownloadRun run(CallOf({true, server.Url("/missing"), scratch.WidePrefix() + L"data.bin", options}, errorText));
    EXPECT_EQ(run.Result(), 1);
    const std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes);
    EXPECT_EQ(boxes[0].caption, caption);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(Utf8FromWide(errorText), text);
}

// The author's lines that failed on a Western system: a Cyrillic title, a Polish source.
TEST_F(WesternSystem, CyrillicTitleAndPolishSourceShowExactly)
{
    const std::wstring options = L"/title=Установка /source=\"Składniki Acme\"";
    ExpectHeldDialogShows(options, L"data.bin",
                          {"[0-9]+% of Składniki Acme Completed",
                           {{kSourceLine, "Downloading Składniki Acme from 127.0.0.1"}}});
    ExpectRefusedBox(options, "Установка", "The server answered 404 Not Found");
}

TEST_F(WesternSystem, ChineseTitleAndSourceShowExactly)
{
    const std::wstring options = L"/title=安装程序 /source=组件";
    ExpectHeldDialogShows(options, L"data.bin",
                          {"[0-9]+% of 组件 Completed",
                           {{kSourceLine, "Downloading 组件 from 127.0.0.1"}}});
    ExpectRefusedBox(options, "安装程序", "The server answered 404 Not Found");
}

// The shipped Russian table: every label, the button, the status, the source line and the
// caption in Cyrillic, and the box in its words under its caption.
TEST_F(WesternSystem, RussianTableShowsExactly)
{
    const std::wstring options = L"/texts=\"" + TablePath("ru.txt") + L"\"";
    ExpectHeldDialogShows(
        options, L"данные.bin",
        {"Загружено [0-9]+% — данные\\.bin",
         {{kSourceLine, "Загрузка данные.bin с сервера 127.0.0.1"},
          {kStatusLine, "Получение файла"},
          {IDCANCEL, "Отмена"}}});
    ExpectRefusedBox(options, "Загрузка файла", "Ответ сервера: 404 Not Found");
}

// A table of the author's own, in Polish, with a title in Polish.
TEST_F(WesternSystem, PolishTableAndTitleShowExactly)
{
    CScratchFolder scratch;
    const std::string table = scratch.Path("pl.txt");
    WriteWholeFile(table, "dialog.cancel=Anuluj\n"
                          "dialog.source=Pobieranie %1 z serwera %2\n"
                          "status.retrieving=Pobieranie pliku\n"
                          "error.server_answered=Serwer odpowiedział: %1\n");
    const std::wstring options = L"/texts=\"" + WideFromAnsi(table) + L"\" /title=Instalacja /source=\"Składniki\"";
    ExpectHeldDialogShows(options, L"data.bin",
                          {"[0-9]+% of Składniki Completed",
                           {{kSourceLine, "Pobieranie Składniki z serwera 127.0.0.1"},
                            {kStatusLine, "Pobieranie pliku"},
                            {IDCANCEL, "Anuluj"}}});
    ExpectRefusedBox(options, "Instalacja", "Serwer odpowiedział: 404 Not Found");
}

// Error texts keep every character of the words they name; the 8-bit form of the error
// text is the ANSI code page's, '?' for what it cannot hold.
TEST_F(WesternSystem, ErrorTextsNameTheWordsWhole)
{
    CScratchFolder scratch;
    const std::wstring missingTable = scratch.WidePrefix() + L"Тексты\\ru.txt";
    struct Refusal {
        std::wstring options;
        std::string errorText;
    };
    const Refusal refusals[] = {
        {L"/Установка", "Unknown option: /Установка"},
        {L"/timeout=пять", "The option /timeout=пять has a value that it does not take"},
        {L"/texts=\"" + missingTable + L"\"",
         "The text table " + Utf8FromWide(missingTable) + " cannot be read, Error:3"},
    };
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(Utf8FromWide(refusal.options));
        EXPECT_EQ(dll.GetFileFromURLExW()(L"http://127.0.0.1:1/file", (scratch.WidePrefix() + L"f.bin").c_str(),
                                          refusal.options.c_str()),
                  1);
        EXPECT_EQ(Utf8FromWide(dll.LastErrorText()), refusal.errorText);
        char ansi[512] = {};
        dll.GetLastErrorTextA()(ansi, sizeof ansi);
        EXPECT_EQ(std::string(ansi), AnsiFromWide(dll.LastErrorText()));
    }
}

// The "Setup" box of an unpack in the Russian table's words, under a Cyrillic title.
TEST_F(WesternSystem, SetupBoxShowsTheRussianTableExactly)
{
    CScratchFolder scratch;
    const std::string pack = scratch.Path("files.pak");
    WriteWholeFile(pack, BuildPack({{"first.txt", "1"}, {"second.txt", "2"}}));
    const std::wstring prefix = scratch.WidePrefix() + L"нет\\";
    const std::wstring options = L"/texts=\"" + TablePath("ru.txt") + L"\" /title=Установка";
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    CMessageBoxWatcher watcher;
    EXPECT_EQ(dll.UnpackExW()(WideFromAnsi(pack).c_str(), prefix.c_str(), prefix.c_str(), options.c_str()), 0);
    const std::vector<CapturedMessageBox> boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Установка");
    EXPECT_EQ(boxes[0].text, "Не удаётся записать файл " + Utf8FromWide(prefix) +
                                 "first.txt.  Закройте все приложения и запустите установку заново.");
}

// The 8-bit calls read their options in the ANSI code page and show them exactly.
TEST_F(WesternSystem, AnsiCallReadsItsTitleInTheCodePage)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    CDownloadRun run(server.Url("/missing"), scratch.Path("data.bin"), HostCall{true, "/title=\"M\xFCller Caf\xE9\""});
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "The server answered 404 Not Found", "Müller Café");
}

// The author's lines that failed on a Russian system: a German title, a Polish source.
TEST_F(CyrillicSystem, GermanTitleAndPolishSourceShowExactly)
{
    const std::wstring options = L"/title=\"Müller Café\" /source=\"Składniki Acme\"";
    ExpectHeldDialogShows(options, L"data.bin",
                          {"[0-9]+% of Składniki Acme Completed",
                           {{kSourceLine, "Downloading Składniki Acme from 127.0.0.1"}}});
    ExpectRefusedBox(options, "Müller Café", "The server answered 404 Not Found");
}

TEST_F(CyrillicSystem, AnsiCallReadsItsTitleInTheCodePage)
{
    CHttpTestServer server;
    CScratchFolder scratch;
    // "Установка" in code page 1251.
    CDownloadRun run(server.Url("/missing"), scratch.Path("data.bin"),
                     HostCall{true, "/title=\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0"});
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "The server answered 404 Not Found", "Установка");
}

} // namespace
