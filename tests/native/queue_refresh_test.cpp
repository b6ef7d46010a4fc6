// The queue's display: what changes on it for each view it is handed, through a recording
// display and a scripted clock, and the texts it shows.
#include "builtin_text_source.h"
#include "progress_text.h"
#include "queue_refresh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

class CRecordingQueueDisplay : public CQueueDisplay {
public:
    Events events;

    void SetBarPosition(std::uint16_t position) override { events.push_back("bar: " + std::to_string(position)); }
    void ShowPercentCaption(int percent) override
    {
        events.push_back("caption: " + FormatQueueCaption(m_texts, percent, 10));
    }
    void ShowFileLine(std::size_t number, std::size_t count, const std::string& name) override
    {
        events.push_back("file: " + FormatFileLine(m_texts, number, count, name));
    }
    void ShowTransferRate(double rate) override { events.push_back("rate: " + FormatRateText(m_texts, rate)); }
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t done, std::uint64_t total) override
    {
        events.push_back("time left: " + FormatTimeLeftText(m_texts, secondsLeft, done, total));
    }
    void ShowCopied(std::uint64_t done) override { events.push_back("copied: " + FormatCopiedText(m_texts, done)); }

private:
    CBuiltInTextSource m_texts;
};

class CScriptedClock : public CTickSource {
public:
    std::uint32_t now = 0;
    int reads = 0;

    std::uint32_t ReadTickCount() override
    {
        ++reads;
        return now;
    }
};

// A view of ten files, the bar counting bytes of a known total.
QueueView View(std::uint16_t bar, std::uint64_t done, std::uint64_t moved, std::size_t current, bool totalKnown = true)
{
    QueueView view;
    view.figures.barByBytes = totalKnown;
    view.figures.totalKnown = totalKnown;
    view.figures.bytesTotal = totalKnown ? 1048576 : 0;
    view.figures.bytesDone = done;
    view.figures.bytesMoved = moved;
    view.figures.filesTotal = 10;
    view.figures.barPosition = bar;
    view.currentFile = current;
    view.currentName = "part" + std::to_string(current + 1) + ".cab";
    return view;
}

struct Poll {
    std::uint32_t now;
    QueueView view;
    Events events;
};

void RunPolls(const char* label, std::uint32_t start, const QueueFigures& atStart, const std::vector<Poll>& polls)
{
    CRecordingQueueDisplay display;
    CScriptedClock clock;
    QueueRefresh refresh = StartQueueRefresh(start, atStart);
    for (std::size_t i = 0; i < polls.size(); ++i) {
        clock.now = polls[i].now;
        const int reads = clock.reads;
        display.events.clear();
        UpdateQueueDisplay(display, clock, refresh, polls[i].view);
        EXPECT_EQ(display.events, polls[i].events) << label << ", poll " << i;
        EXPECT_EQ(clock.reads, reads + 1) << label << ": the tick counter is read once per poll";
    }
}

TEST(QueueRefresh, ShowsWhatChanged)
{
    RunPolls("a queue from its start", 0, QueueFigures(),
        {
            {0, View(0, 0, 0, kNoFile), {"bar: 0", "caption: 0% of 10 files Completed"}},
            {100, View(0, 0, 0, 0), {"file: File 1 of 10: part1.cab"}},
            {200, View(0, 0, 0, 0), {}},
            {300, View(99, 10485, 10485, 0), {"bar: 99"}},
            {400, View(150, 15728, 15728, 1), {"bar: 150", "caption: 1% of 10 files Completed",
                                              "file: File 2 of 10: part2.cab"}},
            {1000, View(150, 15728, 15728, kNoFile), {}}, // no file running: the line stays
            {1001, View(5000, 524288, 524288, 1),
             {"bar: 5000", "caption: 50% of 10 files Completed", "rate: 524 KB/Sec",
              "time left: 1 sec (512.0 KB of 1.00 MB copied)"}},
            {2001, View(5000, 524288, 524288, 1), {}},
            {2002, View(5000, 524288, 524288, 1),
             {"rate: 0 Bytes/Sec", "time left: 2 sec (512.0 KB of 1.00 MB copied)"}},
        });
}

// A try that starts its file over moves bytes while the bar and the bytes done stand: the
// rate counts them, the time left is that of the bytes still to do.
TEST(QueueRefresh, RatesEveryByteThatCame)
{
    QueueFigures atStart;
    atStart.bytesMoved = 524288;
    RunPolls("a restart", 0, atStart,
             {
                 {0, View(5000, 524288, 524288, 0), {"bar: 5000", "caption: 50% of 10 files Completed",
                                                    "file: File 1 of 10: part1.cab"}},
                 {2000, View(5000, 524288, 1048576, 0),
                  {"rate: 262 KB/Sec", "time left: 2 sec (512.0 KB of 1.00 MB copied)"}},
             });
}

TEST(QueueRefresh, ShowsTheBytesDoneWhenTheTotalIsNotKnown)
{
    RunPolls("files counted", 0, QueueFigures(),
        {
            {0, View(2500, 0, 0, 2, false), {"bar: 2500", "file: File 3 of 10: part3.cab"}},
            {1500, View(2500, 1500000, 1500000, 2, false), {"rate: 1000 KB/Sec", "copied: 1.43 MB copied"}},
        });
}

// Wait attaches a display to a queue that has run for a while: rate and time left count from
// there, the bar shows where the queue stands.
TEST(QueueRefresh, StartsFromWhereTheQueueStands)
{
    QueueFigures atStart;
    atStart.bytesMoved = 900000;
    RunPolls("attached", 50000, atStart,
        {
            {50000, View(5000, 524288, 900000, 4), {"bar: 5000", "caption: 50% of 10 files Completed",
                                                   "file: File 5 of 10: part5.cab"}},
            {51000, View(5000, 524288, 900000, 4), {}},
            {52000, View(6000, 629145, 1004857, 4),
             {"bar: 6000", "caption: 60% of 10 files Completed", "rate: 52 KB/Sec",
              "time left: 8 sec (614.4 KB of 1.00 MB copied)"}},
        });
}

TEST(QueueRefresh, WritesItsTexts)
{
    CBuiltInTextSource texts;
    EXPECT_EQ(FormatFileLine(texts, 3, 10, "setup.exe"), "File 3 of 10: setup.exe");
    EXPECT_EQ(FormatQueueCaption(texts, 45, 10), "45% of 10 files Completed");
    EXPECT_EQ(FormatQueueCaption(texts, 45, 10, "Acme Widget"), "45% of Acme Widget Completed");
    EXPECT_EQ(FormatCopiedText(texts, 1572864), "1.50 MB copied");
    EXPECT_EQ(FormatCopiedText(texts, 0), "0 Bytes copied");
    const std::string timeLeft = FormatTimeLeftText(texts, 6, 300032, 1195376);
    EXPECT_EQ(FormatPageStatus(texts, "File 3 of 10: setup.exe", timeLeft, FormatRateText(texts, 123.0)),
              "File 3 of 10: setup.exe - 6 sec (293.0 KB of 1.14 MB copied), 123 KB/Sec");
    EXPECT_EQ(FormatPageStatus(texts, "File 3 of 10: setup.exe", "", ""), "File 3 of 10: setup.exe");
    EXPECT_EQ(FormatPageStatus(texts, "File 3 of 10: setup.exe", FormatCopiedText(texts, 1572864), "1.00 KB/Sec"),
              "File 3 of 10: setup.exe - 1.50 MB copied, 1.00 KB/Sec");
}

} // namespace
