/*
 * Posts a click for the installer's IDOK button when it is visible and enabled, and remembers when
 * each text was last clicked.
 */
#include "next_button.h"

#include "window_watch.h"

void CNextButtonClicker::ClickIfReady(HWND installer)
{
    HWND next = installer != nullptr ? ::GetDlgItem(installer, IDOK) : nullptr;
    if (next == nullptr || !::IsWindowVisible(next) || !::IsWindowEnabled(next)) {
        return;
    }
    const std::string text = WindowText(next);
    const auto now = std::chrono::steady_clock::now();
    const auto last = m_lastClick.find(text);
    // With one text seen at 0, 1 and 2.1 seconds, the clicks fall at 0 and 2.1.
    if (last != m_lastClick.end() && now - last->second <= std::chrono::seconds(2)) {
        return;
    }
    if (last == m_lastClick.end()) {
        m_clicked.push_back(text);
    }
    m_lastClick[text] = now;
    ::PostMessageA(installer, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(next));
}
