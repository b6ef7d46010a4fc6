// The extended calls in the setup author's words: a translation table (/texts=FILE) for
// every text of the dialog and its boxes and of the "Setup" box, the author's title, source
// and agent name, and the tables that stop a call. Through the DLL loaded by name against a
// scripted server on 127.0.0.1, with the German table that the release ships.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "builtin_strings.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "test_pack.h"
#include "text_names.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// A shipped table as the DLL opens it: the source tree's path as Wine names it.
std::string TablePath(const char* file)
{
    std::string path = std::string(IH_TRANSLATIONS_DIR) + "/" + file;
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

std::set<std::string> WordsOf(const std::string& text)
{
    std::set<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// The words of the English texts that the German table does not use itself ("KB", "HTTP",
// "Download" are in both), in their case.
std::set<std::string> EnglishOnlyWords()
{
    const std::set<std::string> german = WordsOf(ReadWholeFile(TablePath("de.txt")));
    std::set<std::string> english;
    std::size_t count = 0;
    const TextName* names = TextNames(&count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const std::string& word : WordsOf(FindBuiltInString(names[i].id))) {
            if (german.count(word) == 0) {
                english.insert(word);
            }
        }
    }
    return english;
}

// The English words in a text, for the failure report; none is what a German user sees.
std::string EnglishIn(const std::string& text)
{
    static const std::set<std::string> english = EnglishOnlyWords();
    std::string found;
    for (const std::string& word : WordsOf(text)) {
        if (english.count(word) != 0) {
            found += " " + word;
        }
    }
    return found;
}

BOOL CALLBACK CollectChildText(HWND child, LPARAM texts)
{
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(WindowText(child));
    return TRUE;
}

// The text of every visible window of this process and of all their children.
std::vector<std::string> TextsOfAllWindows()
{
    std::vector<std::string> texts;
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        texts.push_back(WindowText(window));
        ::EnumChildWindows(window, CollectChildText, reinterpret_cast<LPARAM>(&texts));
    }
    return texts;
}

void ExpectNoEnglish(const std::vector<std::string>& texts, const std::string& where)
{
    for (const std::string& text : texts) {
        EXPECT_EQ(EnglishIn(text), "") << where << ": \"" << text << "\"";
    }
}

std::vector<std::string> RecordedTexts(const CDownloadRun& run)
{
    std::vector<std::string> texts;
    for (const DisplayEvent& event : run.Events()) {
        if (event.kind == DisplayEvent::Text) {
            texts.push_back(event.text);
        }
    }
    return texts;
}

std::string GermanOptions()
{
    return "/texts=\"" + TablePath("de.txt") + "\"";
}

constexpr std::size_t kPiece = 4096;
constexpr std::size_t kPieces = 40;

// 200 with twice the bytes announced that it sends: the first half in pieces, slowly
// enough for the rate and the time left to show, then nothing until the gate opens, and
// then the connection closes short of the length.
HttpHandler ServeHalfSlowlyThenCut(const std::string& body, const CGate& gate)
{
    return [body, &gate](CHttpExchange& exchange) {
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
        exchange.CloseAfter();
    };
}

// Connecting, retrieving, the progress with its caption, rate and time left, and the
// failure box: every window of the process in German, and every text the dialog was ever
// given.
TEST(GermanTexts, TheDialogThroughItsStatesAndItsBoxLeaveNoEnglish)
{
    CHttpTestServer server;
    CGate cut;
    const std::string body = PatternBody(kPiece * kPieces);
    server.On("/file", ServeHalfSlowlyThenCut(body, cut));
    CScratchFolder scratch;
    // The file the dialog names has a German name: "file" is an English word.
    CDownloadRun run(server.Url("/file"), scratch.Path("paket.bin"), HostCall{true, GermanOptions()});

    ASSERT_TRUE(run.WaitUntil([&] { return !run.ControlText(kRate).empty() && !run.ControlText(kTimeLeft).empty(); },
                              "the rate and the time left"));
    const std::vector<std::string> shown = TextsOfAllWindows();
    ExpectNoEnglish(shown, "window");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Verbleibend:"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Datenrate:"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Abbrechen"), shown.end());
    EXPECT_EQ(run.ControlText(kSourceLine), "Lade paket.bin von 127.0.0.1 herunter");
    cut.Open();

    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Saw(kDialogCaption, "Dateidownload"));
    // Half the announced length came: the display shows the last block's percentage.
    EXPECT_TRUE(run.Saw(kDialogCaption, "50 % von paket.bin abgeschlossen"));
    EXPECT_TRUE(run.Saw(kStatusLine, "Verbunden mit 127.0.0.1"));
    EXPECT_TRUE(run.Saw(kStatusLine, "Die Datei wird \xC3\xBC" "bertragen"));
    ExpectNoEnglish(RecordedTexts(run), "dialog");
    const std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Beim \xC3\x9C" "bertragen der Datei ist ein Fehler aufgetreten, Fehler:12030");
    EXPECT_EQ(boxes[0].caption, "Dateidownload") << "the box is captioned as the dialog";
    EXPECT_EQ(Utf8FromWide(run.ErrorText()), boxes[0].text);
}

TEST(GermanTexts, CancelShowsTheAbortInGerman)
{
    CHttpTestServer server;
    CGate never;
    server.On("/file", ServeInTwoParts(PatternBody(100000), 10000, never));
    CScratchFolder scratch;
    CDownloadRun run(server.Url("/file"), scratch.Path("paket.bin"), HostCall{true, GermanOptions()});
    ASSERT_TRUE(run.WaitForText(kStatusLine, "Die Datei wird \xC3\xBC" "bertragen"));
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    never.Open();
    EXPECT_TRUE(run.Saw(kStatusLine, "\xC3\x9C" "bertragung wird abgebrochen"));
    ExpectNoEnglish(RecordedTexts(run), "dialog");
    EXPECT_TRUE(run.Boxes().empty());
}

struct BoxCase {
    const char* label;
    const char* path;    // on the server; null: a port where nothing listens
    bool missingFolder;  // the destination's folder does not exist
    std::string options; // besides the German table
    std::string text;    // the box, in UTF-8
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.label;
}

class GermanBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(GermanBox, SaysItInGerman)
{
    const BoxCase& c = GetParam();
    CHttpTestServer server;
    // A server that answers in German: the extended download names its answer.
    server.On("/missing", ServeStatus(404, "Nicht gefunden"));
    server.On("/garbage", ServeRaw("SSH-2.0-OpenSSH_9.2\r\n"));
    server.On("/loop", ServeRedirect("/loop"));
    server.On("/file", ServeBody("the file"));
    CScratchFolder scratch;
    const std::string url = c.path != nullptr ? server.Url(c.path)
                                              : "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
    const std::string dest = c.missingFolder ? scratch.Path("no such folder\\paket.bin") : scratch.Path("paket.bin");
    CDownloadRun run(url, dest, HostCall{true, GermanOptions() + " " + c.options});
    EXPECT_EQ(run.Result(), 1);
    const std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(EnglishIn(boxes[0].text + " " + boxes[0].caption), "");
    ExpectNoEnglish(RecordedTexts(run), "dialog");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, GermanBox,
    ::testing::Values(
        BoxCase{"NotFound", "/missing", false, "", "Der Server antwortete 404 Nicht gefunden"},
        BoxCase{"NoHttp", "/garbage", false, "", "Vom Server kam keine g\xC3\xBCltige Antwort"},
        BoxCase{"Refused", nullptr, false, "",
                "Beim Verbinden mit dem Server ist ein Fehler aufgetreten, Fehler:12029"},
        BoxCase{"RedirectLoop", "/loop", false, "",
                "Der Server hat den Download zu oft oder an eine Adresse weitergeleitet, von der nicht geladen "
                "werden kann, Fehler:12156"},
        BoxCase{"WrongHash", "/file", false, "/sha256=" + std::string(64, '0'),
                "Die geladene Datei stimmt nicht: ihr SHA-256 sollte " + std::string(64, '0') + " sein, ist aber " +
                    Sha256Of("the file")},
        BoxCase{"NoFolder", "/file", true, "",
                "Beim \xC3\x96" "ffnen der Zieldatei ist ein Fehler aufgetreten, Fehler:3"}),
    [](const ::testing::TestParamInfo<BoxCase>& param) { return std::string(param.param.label); });

TEST(GermanTexts, TheSetupBoxOfTheUnpack)
{
    CScratchFolder scratch;
    const std::string pack = scratch.Path("files.pak");
    WriteWholeFile(pack, BuildPack({{"first.txt", "1"}, {"second.txt", "2"}}));
    const std::string prefix = scratch.Path("missing\\");
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    CMessageBoxWatcher watcher;
    EXPECT_EQ(dll.UnpackExA()(pack.c_str(), prefix.c_str(), prefix.c_str(), GermanOptions().c_str()), 0);
    const std::vector<CapturedMessageBox> boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const CapturedMessageBox& box : boxes) {
        EXPECT_EQ(box.caption, "Installation");
        EXPECT_EQ(EnglishIn(box.text), "") << box.text;
    }
    EXPECT_EQ(boxes[0].text, "Die Datei " + Utf8FromWide(WideFromAnsi(prefix)) +
                                 "first.txt kann nicht geschrieben werden.  Bitte beenden Sie alle Anwendungen und "
                                 "starten Sie diese Installation erneut.");
}

// The author's title on the dialog and its box, the author's source in the source line and
// the caption, and the author's agent name on the request.
TEST(AuthorsWords, TitleSourceAndAgent)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(PatternBody(5000)));
    server.On("/missing", ServeStatus(404, "Not Found"));
    CScratchFolder scratch;
    const std::string options = "/title=\"Meine Installation\" /source=\"Mein Produkt\" "
                                "/useragent=\"MeinSetup/1.0 (Test; \"\"quoted\"\")\"";
    {
        CDownloadRun run(server.Url("/file"), scratch.Path("file.bin"), HostCall{true, options});
        EXPECT_EQ(run.Result(), 0);
        EXPECT_EQ(run.TextsOf(kDialogCaption).front(), "Meine Installation");
        EXPECT_TRUE(run.Saw(kDialogCaption, "100% of Mein Produkt Completed"));
        EXPECT_TRUE(run.Saw(kSourceLine, "Downloading Mein Produkt from 127.0.0.1"));
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "MeinSetup/1.0 (Test; \"quoted\")");
    }
    CDownloadRun run(server.Url("/missing"), scratch.Path("file.bin"), HostCall{true, options});
    EXPECT_EQ(run.Result(), 1);
    const std::vector<CapturedMessageBox> boxes = run.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Meine Installation");
    EXPECT_EQ(boxes[0].text, "The server answered 404 Not Found");
    EXPECT_TRUE(boxes[0].hasIcon);
}

struct TableCase {
    const char* label;
    const char* bytes; // null: no file
    std::string error; // with PATH for the table's path
};

void PrintTo(const TableCase& c, std::ostream* out)
{
    *out << c.label;
}

class WrongTable : public ::testing::TestWithParam<TableCase> {};

// The download and the unpack stop before they do anything: no window, no request, no
// file, and a text that names the table's line.
TEST_P(WrongTable, StopsTheCallAndNamesTheLine)
{
    const TableCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::string table = scratch.Path("table.txt");
    if (c.bytes != nullptr) {
        WriteWholeFile(table, c.bytes);
    }
    std::string expected = c.error;
    expected.replace(expected.find("PATH"), 4, table);
    const std::string pack = scratch.Path("files.pak");
    WriteWholeFile(pack, BuildPack({{"first.txt", "1"}}));
    const std::string options = "/texts=" + table;

    CWindowLog windows;
    const ExCall download = DownloadEx(server.Url("/file"), scratch.Path("file.bin"), options);
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    const int unpacked = dll.UnpackExA()(pack.c_str(), scratch.Prefix().c_str(), nullptr, options.c_str());
    const std::string unpackError = AnsiFromWide(dll.LastErrorText());
    const std::vector<SeenWindow> seen = windows.Stop();

    EXPECT_EQ(download.result, 1);
    EXPECT_EQ(download.errorText, expected);
    EXPECT_EQ(unpacked, 0);
    EXPECT_EQ(unpackError, expected);
    EXPECT_TRUE(seen.empty()) << DescribeWindows(seen);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(FileExists(scratch.Path("file.bin")));
    EXPECT_FALSE(FileExists(scratch.Path("first.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, WrongTable,
    ::testing::Values(
        TableCase{"NoFile", nullptr, "The text table PATH cannot be read, Error:2"},
        TableCase{"NoEqualsSign", "# German\r\ndialog.cancel=Abbrechen\r\ndialog.caption Download\r\n",
                  "Line 3 of the text table PATH is not a line name=text"},
        TableCase{"UnknownName", "\n\ndialog.ok=OK\n", "Line 3 of the text table PATH names no text of the download"},
        TableCase{"NameTwice", "dialog.cancel=A\ndialog.cancel=B\n",
                  "Line 2 of the text table PATH gives a text that an earlier line gave"},
        TableCase{"PlaceholderMissing", "status.connecting=Verbinde\n",
                  "Line 1 of the text table PATH has other placeholders than the English text"},
        TableCase{"PlaceholderAdded", "dialog.cancel=Abbrechen %1\n",
                  "Line 1 of the text table PATH has other placeholders than the English text"},
        TableCase{"NotUtf8", "dialog.cancel=A\ndialog.caption=Datei\xFC" "bertragung\n",
                  "Line 2 of the text table PATH is not UTF-8 or UTF-16 text"}),
    [](const ::testing::TestParamInfo<TableCase>& param) { return std::string(param.param.label); });

} // namespace
