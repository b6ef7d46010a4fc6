// Clicks an NSIS installer's next button (Install, Close) as a person would: once for each
// text it shows. The page may show the button's next text a moment before it takes clicks
// (Close appears enabled before the install has finished under load), so a text still
// shown two seconds after its click is clicked again.
#ifndef INSTALLHELPER_TESTS_NEXT_BUTTON_H
#define INSTALLHELPER_TESTS_NEXT_BUTTON_H

#include <windows.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

class CNextButtonClicker {
public:
    // The installer's window (a "#32770" with an IDOK button); null does nothing.
    void ClickIfReady(HWND installer);
    // Each text the button was clicked with, in order, once.
    const std::vector<std::string>& Clicked() const { return m_clicked; }

private:
    std::vector<std::string> m_clicked;
    std::map<std::string, std::chrono::steady_clock::time_point> m_lastClick;
};

#endif
