// The download dialog fits its texts: every label and the button show their text whole in
// the font they were given, a font that has every character of it, in English and with each shipped table, the fixed labels stay
// clear of their values, and nothing reaches past the dialog. A dialog whose English texts
// fit keeps its template's size; the extended call's dialog, which has no owner, opens
// centred on the screen's work area. Through the DLL loaded by name against a scripted
// server on 127.0.0.1, mid-download, with the rate and the time left shown.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string TablePath(const char* file)
{
    std::string path = std::string("Z:") + IH_TRANSLATIONS_DIR + "/" + file;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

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

// Where a child stands in the dialog's client area.
RECT PlaceOf(HWND child)
{
    RECT place = {};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// How wide `text` is in the font the control draws with.
int TextWidthIn(HWND control, const std::wstring& text)
{
    HDC dc = ::GetDC(control);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// Whether the control's font has a glyph for every character of `text` (a bitmap font of one
// code page has none for the others, and draws boxes).
bool FontDrawsAll(HWND control, const std::wstring& text)
{
    HDC dc = ::GetDC(control);
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    std::vector<WORD> glyphs(text.size() + 1, 0);
    ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return std::find(glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(text.size()), 0xFFFF) ==
           glyphs.begin() + static_cast<std::ptrdiff_t>(text.size());
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return text;
}

struct FitCase {
    const char* label;
    bool extended;
    const char* table; // in translations/; null: English
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.label;
}

class DialogFit : public ::testing::TestWithParam<FitCase> {};

// Each control whose text the dialog shows (the labels, the lines and the button) holds
// its text on one line; a push button keeps room for its frame.
void ExpectEveryTextFits(HWND dialog)
{
    RECT client = {};
    ::GetClientRect(dialog, &client);
    std::vector<HWND> fixedLabels;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const std::string className = WindowClassName(child);
        const RECT place = PlaceOf(child);
        EXPECT_LE(place.right, client.right) << className << " " << ::GetDlgCtrlID(child) << " reaches past the dialog";
        if (className != "Static" && className != "Button") {
            continue;
        }
        const std::wstring text = TextOf(child);
        RECT inside = {};
        ::GetClientRect(child, &inside);
        const int room = className == "Button" ? inside.right - 2 * ::GetSystemMetrics(SM_CXEDGE) : inside.right;
        EXPECT_LE(TextWidthIn(child, text), room) << "\"" << Utf8FromWide(text) << "\" is cut";
        EXPECT_TRUE(FontDrawsAll(child, text)) << "\"" << Utf8FromWide(text) << "\" has characters its font lacks";
        if (static_cast<WORD>(::GetDlgCtrlID(child)) == 0xFFFF) {
            fixedLabels.push_back(child);
        }
    }
    // The fixed labels, then their values, row by row.
    ASSERT_EQ(fixedLabels.size(), 2u);
    for (const auto& row : {std::make_pair(fixedLabels[0], kTimeLeft), std::make_pair(fixedLabels[1], kRate)}) {
        const std::wstring text = TextOf(row.first);
        EXPECT_LE(PlaceOf(row.first).left + TextWidthIn(row.first, text), PlaceOf(::GetDlgItem(dialog, row.second)).left)
            << "\"" << Utf8FromWide(text) << "\" runs into its value";
    }
}

TEST_P(DialogFit, EveryLabelHoldsItsText)
{
    const FitCase& c = GetParam();
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeSlowlyThenHold(gate));
    CScratchFolder scratch;
    const std::string options = c.table != nullptr ? "/texts=\"" + TablePath(c.table) + "\"" : "";
    CDownloadRun run(server.Url("/file"), scratch.Path("components.cab"), HostCall{c.extended, options});
    ASSERT_TRUE(run.WaitUntil([&] { return !run.ControlText(kRate).empty() && !run.ControlText(kTimeLeft).empty(); },
                              "the rate and the time left"));
    const HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    ExpectEveryTextFits(dialog);
    // And every text the lines and values were given so far.
    for (const int control : {kStatusLine, kSourceLine, kTimeLeft, kRate}) {
        const HWND child = ::GetDlgItem(dialog, control);
        RECT inside = {};
        ::GetClientRect(child, &inside);
        for (const std::string& text : run.TextsOf(control)) {
            EXPECT_LE(TextWidthIn(child, WideFromUtf8(text)), inside.right) << "\"" << text << "\" is cut";
        }
    }

    if (!c.extended) {
        // The plain export's English texts fit its template: the dialog is the template's.
        RECT templateSize = {0, 0, 228, 143};
        ::MapDialogRect(dialog, &templateSize);
        RECT client = {};
        ::GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, templateSize.right);
        EXPECT_EQ(client.bottom, templateSize.bottom);
    } else {
        // No owner: centred on the work area.
        RECT work = {};
        ASSERT_TRUE(::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        RECT frame = {};
        ::GetWindowRect(dialog, &frame);
        EXPECT_NEAR(frame.left + frame.right, work.left + work.right, 2);
        EXPECT_NEAR(frame.top + frame.bottom, work.top + work.bottom, 2);
    }
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    gate.Open();
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogFit,
                         ::testing::Values(FitCase{"PlainEnglish", false, nullptr},
                                           FitCase{"ExtendedEnglish", true, nullptr},
                                           FitCase{"German", true, "de.txt"}, FitCase{"French", true, "fr.txt"},
                                           FitCase{"Russian", true, "ru.txt"}),
                         [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.label); });

} // namespace
