#include "window_watch.h"

#include "wide_text.h"

#include <algorithm>
#include <utility>

namespace {

// The control that holds a message box's text, in Windows and in Wine alike.
constexpr int kMessageTextId = 0xFFFF;

struct EnumContext {
    DWORD processId;
    std::vector<HWND>* windows;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM parameter)
{
    auto* context = reinterpret_cast<EnumContext*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == context->processId && ::IsWindowVisible(window)) {
        context->windows->push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK FindVisibleIcon(HWND child, LPARAM parameter)
{
    LONG style = ::GetWindowLongA(child, GWL_STYLE);
    // SendMessage waits for the thread that owns the control, so this blocks while that thread
    // handles no messages. A static of icon type without an icon set does not count.
    if (WindowClassName(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(child) &&
        ::SendMessageA(child, STM_GETICON, 0, 0) != 0) {
        *reinterpret_cast<bool*>(parameter) = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::string WindowText(HWND window)
{
    wchar_t text[4096] = {};
    ::GetWindowTextW(window, text, 4096);
    return Utf8FromWide(text);
}

std::string WindowClassName(HWND window)
{
    char name[256] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

std::string DialogItemText(HWND dialog, int id)
{
    wchar_t text[4096] = {};
    ::GetDlgItemTextW(dialog, id, text, 4096);
    return Utf8FromWide(text);
}

static BOOL CALLBACK FindOtherThanTextAndButtons(HWND child, LPARAM parameter)
{
    std::string name = WindowClassName(child);
    if (name != "Static" && name != "Button") {
        *reinterpret_cast<bool*>(parameter) = true;
        return FALSE;
    }
    return TRUE;
}

bool IsMessageBox(HWND window)
{
    // "#32770" is the class of every standard dialog, so the text control has to be there as well.
    if (WindowClassName(window) != "#32770" || ::GetDlgItem(window, kMessageTextId) == nullptr) {
        return false;
    }
    // Other dialogs have unnamed labels too (id -1); a message box has nothing but texts,
    // its icon and buttons: no edit fields, no progress bar, no animation.
    bool otherControls = false;
    ::EnumChildWindows(window, FindOtherThanTextAndButtons, reinterpret_cast<LPARAM>(&otherControls));
    return !otherControls;
}

CapturedMessageBox DescribeMessageBox(HWND box)
{
    CapturedMessageBox described;
    wchar_t text[4096] = {};
    ::GetWindowTextW(box, text, 4096);
    described.caption = Utf8FromWide(text);
    // Cleared so that a failed read of the control cannot pass the caption off as the text.
    text[0] = L'\0';
    ::GetDlgItemTextW(box, kMessageTextId, text, 4096);
    described.text = Utf8FromWide(text);
    ::EnumChildWindows(box, FindVisibleIcon, reinterpret_cast<LPARAM>(&described.hasIcon));
    described.hasOwner = ::GetWindow(box, GW_OWNER) != nullptr;
    return described;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId)
{
    std::vector<HWND> windows;
    EnumContext context{processId, &windows};
    ::EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&context));
    return windows;
}

// Members are initialised in the order of their declaration, and m_thread is declared last, so Run
// starts with the other members ready.
CMessageBoxWatcher::CMessageBoxWatcher(DWORD processId, BoxSeen onBox)
    : m_processId(processId), m_onBox(std::move(onBox)), m_thread([this] { Run(); })
{
}

CMessageBoxWatcher::~CMessageBoxWatcher()
{
    m_stop.store(true);
    // Waits for the current round to end, callback included, so the callback must not wait for the
    // thread that destroys the watcher.
    m_thread.join();
}

std::vector<CapturedMessageBox> CMessageBoxWatcher::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

void CMessageBoxWatcher::Run()
{
    while (!m_stop.load()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Windows can reuse the handle of a destroyed window; a stale entry would make a new
            // box with that handle go unanswered.
            m_answered.erase(std::remove_if(m_answered.begin(), m_answered.end(),
                                            [](HWND window) { return !::IsWindow(window); }),
                             m_answered.end());
        }
        // The id is read anew each round, so WatchProcess takes effect from the next round.
        for (HWND window : TopLevelWindowsOf(m_processId.load())) {
            if (!IsMessageBox(window)) {
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (std::find(m_answered.begin(), m_answered.end(), window) != m_answered.end()) {
                    continue; // answered already, still closing
                }
                // Noted before it is answered: a box may stay up for several 20 ms rounds while it
                // closes, and would otherwise be recorded again.
                m_answered.push_back(window);
            }
            CapturedMessageBox box = DescribeMessageBox(window);
            if (m_onBox) {
                // Runs without the lock, so the callback may call Boxes(), which does not hold
                // this box yet.
                m_onBox(box);
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // Recorded before OK is posted, so code that runs on once the box closes finds it
                // in Boxes().
                m_boxes.push_back(box);
            }
            ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        ::Sleep(20);
    }
}
