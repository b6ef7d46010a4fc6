// The download queue's display inside the installer's InstFiles page: the page's own
// progress bar (control 1004) shows the queue's total, and its status text (1006) the one
// line "File 3 of 10: setup.exe - 6 sec (293.0 KB of 1.14 MB copied), 123 KB/Sec". The page
// has no caption and no labels of its own, so the percentage is the bar's alone.
//
// The display borrows both controls for its life: it reads their range, position and text
// as it begins and puts them back as it goes, so that NSIS's own progress goes on from
// where it stood. It runs on the command's thread (the installer's section thread); every
// change is one message sent to the page's thread, which is the installer's window's.
#ifndef INSTALLHELPER_PAGE_DISPLAY_H
#define INSTALLHELPER_PAGE_DISPLAY_H

#include "instfiles_page.h"
#include "queue_display.h"
#include "text_source.h"
#include "window_controls.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CQueuePageDisplay : public CQueueDisplay {
public:
    // Sets the bar's range to 0..kQueueBarTop, at 0 until the first SetBarPosition.
    // texts: the page's words, borrowed for the display's life.
    CQueuePageDisplay(const InstFilesPage& page, const CTextSource& texts);
    // The bar's range and position and the status text as they were.
    ~CQueuePageDisplay() override;

    CQueuePageDisplay(const CQueuePageDisplay&) = delete;
    CQueuePageDisplay& operator=(const CQueuePageDisplay&) = delete;

    // While files are sized and none transfers yet: "Getting file information".
    void ShowSizing();

    void SetBarPosition(std::uint16_t position) override;
    void ShowPercentCaption(int percent) override;
    void ShowFileLine(std::size_t number, std::size_t count, const std::string& name) override;
    void ShowTransferRate(double rate) override;
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
    void ShowCopied(std::uint64_t bytesDone) override;

private:
    // The status line from the file line and the figures, sent only when it changed.
    void ShowStatus(const std::string& text);
    void ShowPageStatus();

    const CTextSource& m_texts;
    CProgressCtrl m_bar;
    CStatic m_status;
    // What the page showed before.
    LRESULT m_oldLow = 0;
    LRESULT m_oldHigh = 0;
    LRESULT m_oldPosition = 0;
    std::wstring m_oldStatus;
    // What the status line is made of, and what it shows.
    std::string m_fileLine;
    std::string m_figures; // the time-left or copied text
    std::string m_rate;
    std::string m_shown;
};

#endif
