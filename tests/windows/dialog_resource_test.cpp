// The "File Download" dialog template and the download clip as they are stored in
// installhelper.dll: the raw template, the dialog and its controls as the dialog manager
// builds them from it, and the clip opened by the dialog's own animation control.
#include "loaded_dll.h"
#include "window_watch.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

const WORD kDialogTemplate = 124;
const WORD kDownloadClip = 126;

const DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
const DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;

struct ControlCase {
    int id;
    const char* className;
    const char* text;
    bool textShown; // the animation and the progress bar never display their text
    DWORD style;
    int x, y, width, height; // dialog units
};

// The controls in template order, which is also the tab and drawing order.
const ControlCase kControls[] = {
    {1000, "SysAnimate32", "Animate1", false, WS_CHILD | WS_VISIBLE | ACS_TRANSPARENT, 7, 7, 192, 32},
    {1001, "Static", "", true, kLabelStyle, 7, 47, 214, 8},
    {1002, "Static", "", true, kLabelStyle, 7, 60, 214, 8},
    {1003, "msctls_progress32", "Progress1", false, WS_CHILD | WS_VISIBLE | WS_BORDER, 7, 74, 214, 10},
    {-1, "Static", "Estimated time left:", true, kLabelStyle, 7, 91, 60, 8},
    {1004, "Static", "", true, kLabelStyle, 79, 91, 142, 8},
    {-1, "Static", "Transfer rate:", true, kLabelStyle, 7, 104, 43, 8},
    {1005, "Static", "", true, kLabelStyle, 80, 104, 141, 8},
    {IDCANCEL, "Button", "Cancel", true, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 171, 122, 50, 14},
};

std::string Describe(const ControlCase& c)
{
    return "control " + std::to_string(c.id) + " \"" + c.text + "\"";
}

// Reads the words of a dialog template resource in order. Strings and ordinals
// (0xFFFF followed by a number) come out as text; an ordinal as "#N".
class CTemplateReader {
public:
    CTemplateReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    WORD Word() { return static_cast<WORD>(Take(2)); }
    DWORD Dword() { return static_cast<DWORD>(Take(4)); }
    short Short() { return static_cast<short>(Word()); }
    void AlignToDword() { m_at = (m_at + 3) & ~static_cast<std::size_t>(3); }
    void Skip(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            Take(1);
        }
    }

    std::string NameOrOrdinal()
    {
        WORD first = Word();
        if (first == 0xFFFF) {
            std::string ordinal = "#";
            ordinal += std::to_string(Word());
            return ordinal;
        }
        std::string text;
        for (WORD c = first; m_ok && c != 0; c = Word()) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }

private:
    std::uint32_t Take(std::size_t count)
    {
        if (m_at + count > m_size) {
            m_ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value |= static_cast<std::uint32_t>(m_data[m_at + i]) << (8 * i);
        }
        m_at += count;
        return value;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};

struct TemplateItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int id = 0;
    std::string className;
    std::string text;
    WORD extraBytes = 0;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string menu;
    std::string className;
    std::string caption;
    WORD pointSize = 0;
    std::string fontName;
    std::vector<TemplateItem> items;
};

// The predefined classes that a template names by atom.
std::string ClassOfAtom(const std::string& name)
{
    if (name == "#128") return "Button";
    if (name == "#129") return "Edit";
    if (name == "#130") return "Static";
    if (name == "#131") return "ListBox";
    if (name == "#132") return "ScrollBar";
    if (name == "#133") return "ComboBox";
    return name;
}

// Parses both the plain and the extended template layout.
bool ParseTemplate(const std::uint8_t* data, std::size_t size, DialogTemplate& out)
{
    CTemplateReader reader(data, size);
    WORD itemCount = 0;
    if (size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF) {
        out.extended = true;
        reader.Dword(); // version and signature
        reader.Dword(); // help id
        out.exStyle = reader.Dword();
        out.style = reader.Dword();
    } else {
        out.style = reader.Dword();
        out.exStyle = reader.Dword();
    }
    itemCount = reader.Word();
    out.x = reader.Short();
    out.y = reader.Short();
    out.width = reader.Short();
    out.height = reader.Short();
    out.menu = reader.NameOrOrdinal();
    out.className = reader.NameOrOrdinal();
    out.caption = reader.NameOrOrdinal();
    if (out.style & (DS_SETFONT | DS_SHELLFONT)) {
        out.pointSize = reader.Word();
        if (out.extended) {
            reader.Word(); // weight
            reader.Word(); // italic and character set
        }
        out.fontName = reader.NameOrOrdinal();
    }
    for (WORD i = 0; i < itemCount && reader.Ok(); ++i) {
        reader.AlignToDword();
        TemplateItem item;
        if (out.extended) {
            reader.Dword(); // help id
            item.exStyle = reader.Dword();
            item.style = reader.Dword();
        } else {
            item.style = reader.Dword();
            item.exStyle = reader.Dword();
        }
        item.x = reader.Short();
        item.y = reader.Short();
        item.width = reader.Short();
        item.height = reader.Short();
        item.id = out.extended ? static_cast<int>(static_cast<LONG>(reader.Dword())) : reader.Short();
        item.className = ClassOfAtom(reader.NameOrOrdinal());
        item.text = reader.NameOrOrdinal();
        item.extraBytes = reader.Word();
        reader.Skip(item.extraBytes); // creation data
        out.items.push_back(item);
    }
    return reader.Ok();
}

// The dialog's procedure while a test looks at it: nothing of its own.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The dialog built from the DLL's template 124, without showing it; destroyed at the end.
class CTemplateDialog {
public:
    explicit CTemplateDialog(HMODULE dll)
    {
        // The dialog manager can only build the animation and progress controls once
        // their classes are registered; the DLL's modal run does the same first.
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&classes);
        m_window = ::CreateDialogParamA(dll, MAKEINTRESOURCEA(kDialogTemplate), nullptr, PlainDialogProc, 0);
    }
    ~CTemplateDialog()
    {
        if (m_window != nullptr) {
            ::DestroyWindow(m_window);
        }
    }
    CTemplateDialog(const CTemplateDialog&) = delete;
    CTemplateDialog& operator=(const CTemplateDialog&) = delete;

    HWND Window() const { return m_window; }

private:
    HWND m_window = nullptr;
};

std::vector<HWND> ChildrenInOrder(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

class DialogResource : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dll.Loaded()) << "error " << ::GetLastError(); }

    CLoadedDll m_dll;
};

TEST_F(DialogResource, TemplateHoldsExactlyTheListedDialogAndControls)
{
    HRSRC found = ::FindResourceA(m_dll.Module(), MAKEINTRESOURCEA(kDialogTemplate), MAKEINTRESOURCEA(5));
    ASSERT_NE(found, nullptr) << "no dialog template 124 in the DLL";
    HGLOBAL loaded = ::LoadResource(m_dll.Module(), found);
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(loaded));
    ASSERT_NE(bytes, nullptr);

    DialogTemplate parsed;
    ASSERT_TRUE(ParseTemplate(bytes, ::SizeofResource(m_dll.Module(), found), parsed)) << "template cut short";
    EXPECT_EQ(parsed.style, kDialogStyle) << std::hex << parsed.style;
    EXPECT_EQ(parsed.style, 0x80C800C0u) << "not visible at creation";
    EXPECT_EQ(parsed.exStyle, 0u);
    EXPECT_EQ(parsed.x, 0);
    EXPECT_EQ(parsed.y, 0);
    EXPECT_EQ(parsed.width, 228);
    EXPECT_EQ(parsed.height, 143);
    EXPECT_EQ(parsed.menu, "") << "no menu";
    EXPECT_EQ(parsed.className, "") << "no window class of its own";
    EXPECT_EQ(parsed.caption, "File Download");
    EXPECT_EQ(parsed.pointSize, 8);
    EXPECT_EQ(parsed.fontName, "MS Sans Serif");

    ASSERT_EQ(parsed.items.size(), std::size(kControls));
    for (std::size_t i = 0; i < parsed.items.size(); ++i) {
        const ControlCase& c = kControls[i];
        const TemplateItem& item = parsed.items[i];
        SCOPED_TRACE("item " + std::to_string(i) + ", " + Describe(c));
        EXPECT_EQ(item.id, c.id);
        // Class names are case-insensitive; the resource compiler stores them in capitals.
        EXPECT_EQ(::lstrcmpiA(item.className.c_str(), c.className), 0) << item.className;
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.style, c.style) << std::hex << item.style;
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.width, c.width);
        EXPECT_EQ(item.height, c.height);
        EXPECT_EQ(item.extraBytes, 0u);
    }
}

TEST_F(DialogResource, DialogBuiltFromTheTemplateHasTheListedCaptionStyleAndFont)
{
    CTemplateDialog dialog(m_dll.Module());
    ASSERT_NE(dialog.Window(), nullptr) << "CreateDialogParamA failed, error " << ::GetLastError();

    EXPECT_EQ(WindowText(dialog.Window()), "File Download");
    EXPECT_EQ(WindowClassName(dialog.Window()), "#32770") << "the system's dialog class";
    // The window manager adds bits of its own to a top-level window (WS_CLIPSIBLINGS, for
    // one), so only the template's bits are compared.
    DWORD style = static_cast<DWORD>(::GetWindowLongA(dialog.Window(), GWL_STYLE));
    EXPECT_EQ(style & kDialogStyle, kDialogStyle) << std::hex << style;
    EXPECT_EQ(style & WS_VISIBLE, 0u) << "the modal run shows it, not the template";
    EXPECT_EQ(::GetWindow(dialog.Window(), GW_OWNER), nullptr);
    EXPECT_EQ(::GetMenu(dialog.Window()), nullptr);

    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(dialog.Window(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "DS_SETFONT gives the dialog a font of its own";
    LOGFONTA described = {};
    ASSERT_GT(::GetObjectA(font, sizeof described, &described), 0);
    EXPECT_STREQ(described.lfFaceName, "MS Sans Serif");
    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(described.lfHeight, -::MulDiv(8, pixelsPerInch, 72)) << "8 points";

    RECT templateSize = {0, 0, 228, 143};
    ASSERT_TRUE(::MapDialogRect(dialog.Window(), &templateSize));
    RECT client = {};
    ::GetClientRect(dialog.Window(), &client);
    EXPECT_EQ(client.right, templateSize.right);
    EXPECT_EQ(client.bottom, templateSize.bottom);
}

TEST_F(DialogResource, DialogBuiltFromTheTemplateHasTheListedControlsInOrder)
{
    CTemplateDialog dialog(m_dll.Module());
    ASSERT_NE(dialog.Window(), nullptr) << "CreateDialogParamA failed, error " << ::GetLastError();

    std::vector<HWND> children = ChildrenInOrder(dialog.Window());
    ASSERT_EQ(children.size(), std::size(kControls));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ControlCase& c = kControls[i];
        HWND control = children[i];
        SCOPED_TRACE("child " + std::to_string(i) + ", " + Describe(c));
        EXPECT_EQ(::GetDlgCtrlID(control), c.id == -1 ? 0xFFFF : c.id);
        EXPECT_EQ(::lstrcmpiA(WindowClassName(control).c_str(), c.className), 0) << WindowClassName(control);
        if (c.textShown) {
            // Wine's animation control drops its window text; the stored one is checked
            // in the template itself.
            EXPECT_EQ(WindowText(control), c.text);
        }
        // The system may add bits of its own once a control exists, so only the template's
        // bits are compared. A progress bar takes WS_BORDER off itself as it is created
        // and draws its frame on its own; the template's bit is checked in the template.
        DWORD style = static_cast<DWORD>(::GetWindowLongA(control, GWL_STYLE));
        DWORD kept = c.style;
        if (::lstrcmpiA(c.className, PROGRESS_CLASSA) == 0) {
            kept &= ~static_cast<DWORD>(WS_BORDER);
        }
        EXPECT_EQ(style & kept, kept) << std::hex << style;

        // Dialog units to pixels the way the dialog manager converts them: each of
        // position and size on its own.
        RECT expected = {c.x, c.y, c.width, c.height};
        ASSERT_TRUE(::MapDialogRect(dialog.Window(), &expected));
        RECT actual = {};
        ::GetWindowRect(control, &actual);
        ::MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
    }

    // Cancel is the only push button, and the default one; there is no OK button.
    std::vector<int> buttons;
    for (HWND child : children) {
        if (WindowClassName(child) == "Button") {
            buttons.push_back(::GetDlgCtrlID(child));
        }
    }
    EXPECT_EQ(buttons, std::vector<int>{IDCANCEL});
    EXPECT_EQ(::GetDlgItem(dialog.Window(), IDOK), nullptr);
    HWND cancel = ::GetDlgItem(dialog.Window(), IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(::GetWindowLongA(cancel, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(LOWORD(::SendMessageA(dialog.Window(), DM_GETDEFID, 0, 0)), IDCANCEL);
}

// The first frame of the clip as the dialog's animation control draws it, once opened from
// resource 126 of the DLL. The transparent style replaces the clip's magenta by the colour
// the dialog gives its static controls (the button face colour by default).
// Windows shows frame 0 as soon as the clip is open; Wine draws nothing until a frame is
// asked for, so the test seeks to frame 0, which shows the same picture on both.
TEST_F(DialogResource, ClipOpensFromTheDllAndShowsItsFirstFrameOnTheDialogsBackground)
{
    CTemplateDialog dialog(m_dll.Module());
    ASSERT_NE(dialog.Window(), nullptr);
    HWND animation = ::GetDlgItem(dialog.Window(), 1000);
    ASSERT_NE(animation, nullptr);

    ASSERT_TRUE(Animate_OpenEx(animation, m_dll.Module(), MAKEINTRESOURCEA(kDownloadClip)))
        << "ACM_OPEN of clip 126 failed";
    EXPECT_FALSE(Animate_IsPlaying(animation)) << "no auto-play: it moves only when told to";

    // Without centring, the control takes the size of the clip's frames.
    RECT client = {};
    ::GetClientRect(animation, &client);
    const int width = client.right;
    const int height = client.bottom;
    EXPECT_EQ(width, 272);
    EXPECT_EQ(height, 60);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);

    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(nullptr);
    HBITMAP picture = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    HGDIOBJ previous = ::SelectObject(memory, picture);
    const COLORREF unpainted = RGB(1, 2, 3);
    HBRUSH fill = ::CreateSolidBrush(unpainted);
    ::FillRect(memory, &client, fill);
    ::DeleteObject(fill);
    Animate_Seek(animation, 0);
    ::SendMessageA(animation, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::GdiFlush();

    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int magenta = 0, left = 0, untouched = 0, background = 0, drawnLeft = 0, drawnRight = 0;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixels[y * width + x]; // 0x00RRGGBB
            COLORREF colour = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            if (colour == RGB(255, 0, 255)) {
                ++magenta;
            } else if (colour == unpainted) {
                ++untouched;
            } else if (colour == face) {
                ++background;
            } else if (x < width / 2) {
                ++drawnLeft;
            } else {
                ++drawnRight;
            }
            left += x < width / 2;
        }
    }
    ::SelectObject(memory, previous);
    ::DeleteObject(picture);
    ::DeleteDC(memory);

    const int all = width * height;
    EXPECT_EQ(untouched, 0) << "the control did not paint its whole area";
    EXPECT_EQ(magenta, 0) << "the clip's background shows instead of the dialog's";
    EXPECT_GT(background, all / 4) << "the background was not replaced";
    // A globe at the left and a folder at the right.
    EXPECT_GT(drawnLeft, left / 20) << "nothing drawn in the left half";
    EXPECT_GT(drawnRight, (all - left) / 20) << "nothing drawn in the right half";
}

} // namespace
