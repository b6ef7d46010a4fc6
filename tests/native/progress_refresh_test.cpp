// The refresh decision of the download's progress display, driven block by block through a
// recording display and a scripted tick counter.
#include "builtin_text_source.h"
#include "progress_bar.h"
#include "progress_refresh.h"
#include "progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Stands in for the dialog: records what each control would show, in call order.
class CRecordingDisplay : public CProgressDisplay {
public:
    Events events;

    void ShowPercentCaption(int percent) override
    {
        // The caption, rate and time-left records go through the text formatters, so the expected
        // strings below check the formatting and rounding together with the refresh decision.
        events.push_back("caption: " + FormatPercentCaption(m_texts, percent));
    }
    void SetBarPosition(std::uint16_t position) override
    {
        events.push_back("bar: " + std::to_string(position));
    }
    void ShowTransferRate(double rate) override
    {
        events.push_back("rate: " + FormatRateText(m_texts, rate));
    }
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead,
                      std::uint64_t fileSize) override
    {
        events.push_back("time left: " + FormatTimeLeftText(m_texts, secondsLeft, bytesRead, fileSize));
    }

private:
    CBuiltInTextSource m_texts;
};

// Time stands still unless a test sets it, so intervals are exact and no test has to wait.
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

// Holds the refresh state the way the worker's read loop does.
class ProgressRefresh : public ::testing::Test {
protected:
    void Start(std::uint32_t ticks, bool known, std::uint64_t size)
    {
        // Replaces the whole state, so a test that needs an earlier percentage or refresh time
        // must set it after this call. The percentage and the last counted bytes start at 0, and
        // the last refresh time is the start time.
        refresh = StartProgressRefresh(ticks, known, size);
    }

    // A try that goes on from `already` bytes in the file.
    void Resume(std::uint32_t ticks, std::uint64_t size, std::uint64_t already)
    {
        refresh = StartProgressRefresh(ticks, true, size, already);
    }

    // One block written: bytesRead is the running total, now the tick count at the call.
    Events Block(std::uint32_t now, std::uint64_t bytesRead)
    {
        // The clock must be set before the update reads it. The read counter runs on for the whole
        // test, so the check below compares it with its value before the call, and the events are
        // cleared so that the result holds this block alone.
        m_clock.now = now;
        const int readsBefore = m_clock.reads;
        m_display.events.clear();
        UpdateProgressDisplay(m_display, m_clock, refresh, bytesRead);
        EXPECT_EQ(m_clock.reads, readsBefore + 1) << "the tick counter is read once per block";
        // Returned by value, so the next call's clearing does not touch a result the test has
        // kept.
        return m_display.events;
    }

    // The same block through the display throttle; `end`: the body's end instead of a block.
    Events Throttled(std::uint32_t now, std::uint64_t bytesRead, bool end = false)
    {
        m_clock.now = now;
        const int readsBefore = m_clock.reads;
        m_display.events.clear();
        if (end) {
            ShowBodyEnd(m_display, m_clock, refresh, bytesRead);
        } else {
            ShowBlockWritten(m_display, m_clock, refresh, bytesRead);
            EXPECT_EQ(m_clock.reads, readsBefore + 1) << "the tick counter is read once per block";
        }
        return m_display.events;
    }

    ::ProgressRefresh refresh;

private:
    CRecordingDisplay m_display;
    CScriptedClock m_clock;
};

TEST_F(ProgressRefresh, WorkedExample)
{
    Start(100000, true, 1200000);
    ASSERT_EQ(ProgressBarTop(refresh.fileSize), 1172);
    // As if an earlier block had already shown 9%, which makes 10% the next caption change.
    refresh.lastPercent = 9;

    // 120000 bytes in 1200 ms are 100 bytes a millisecond, shown as 100 KB/Sec. The remaining
    // 1080000 bytes need 10800 ms, cut to 10 seconds. The copied size uses 1024-byte units, hence
    // 117.2 KB.
    EXPECT_EQ(Block(101200, 120000), (Events{
                                         "caption: 10% of Corvane Components Completed",
                                         "bar: 117",
                                         "rate: 100 KB/Sec",
                                         "time left: 10 sec (117.2 KB of 1.14 MB copied)",
                                     }));
    EXPECT_EQ(refresh.lastPercent, 10);
    EXPECT_EQ(refresh.lastUpdateTicks, 101200u);
    EXPECT_EQ(refresh.lastUpdateBytes, 120000u);

    // The rate is over the last interval (164), the time left over the whole transfer.
    EXPECT_EQ(Block(102300, 300000), (Events{
                                         "caption: 25% of Corvane Components Completed",
                                         "bar: 292",
                                         "rate: 164 KB/Sec",
                                         "time left: 6 sec (293.0 KB of 1.14 MB copied)",
                                     }));
    // The interval rate was 180000 bytes over 1100 ms, about 163.6. The time left used 300000
    // bytes over 2300 ms, so the remaining 900000 bytes need 6900 ms, shown as 6 seconds.
    EXPECT_EQ(refresh.lastPercent, 25);
    EXPECT_EQ(refresh.lastUpdateTicks, 102300u);
    EXPECT_EQ(refresh.lastUpdateBytes, 300000u);

    // Only 600 ms have passed and the percentage is still 25, so nothing is shown. The stored
    // ticks and bytes must stay as they were, so that the next rate covers these 10000 bytes and
    // their time too.
    EXPECT_EQ(Block(102900, 310000), Events{});
    EXPECT_EQ(refresh.lastPercent, 25);
    EXPECT_EQ(refresh.lastUpdateTicks, 102300u);
    EXPECT_EQ(refresh.lastUpdateBytes, 300000u);
}

// The bytes of an earlier try count for the percentage and the copied size, not for the
// speed: 120000 bytes in 1200 ms is 100 bytes a millisecond, and 480000 are left.
TEST_F(ProgressRefresh, ResumedTryTimesOnlyItsOwnBytes)
{
    Resume(100000, 1200000, 600000);
    // If the 600000 earlier bytes were counted in the interval, the rate would come out as 600
    // KB/Sec.
    EXPECT_EQ(Block(101200, 720000), (Events{
                                         "caption: 60% of Corvane Components Completed",
                                         "bar: 703",
                                         "rate: 100 KB/Sec",
                                         "time left: 4 sec (703.1 KB of 1.14 MB copied)",
                                     }));
}

TEST_F(ProgressRefresh, RateAndTimeLeftWaitForMoreThanOneSecond)
{
    // The limit is strict: exactly 1000 ms is too early and 1001 ms is enough. The last two rows
    // need 32-bit unsigned subtraction, where 1000 - 4294967000 wraps to 1296.
    const struct {
        std::uint32_t lastRefresh;
        std::uint32_t now;
        bool refreshed;
    } cases[] = {
        {5000, 6000, false},
        {5000, 6001, true},
        {4294967000u, 1000, true}, // 1296 ms across the counter's wrap
        {4294967000u, 704, false}, // exactly 1000 ms across the wrap
    };
    for (const auto& c : cases) {
        Start(c.lastRefresh, true, 10000000);
        refresh.lastPercent = 1; // 102,400 bytes of 10,000,000: no caption change
        const Events events = Block(c.now, 102400);
        if (c.refreshed) {
            // An assertion that ends the test, because the next lines index both events.
            ASSERT_EQ(events.size(), 2u) << c.now;
            EXPECT_EQ(events[0].rfind("rate: ", 0), 0u);
            EXPECT_EQ(events[1].rfind("time left: ", 0), 0u);
            // Ticks and bytes move together, or the next rate would divide bytes from one interval
            // by the time of another.
            EXPECT_EQ(refresh.lastUpdateTicks, c.now);
            EXPECT_EQ(refresh.lastUpdateBytes, 102400u);
        } else {
            EXPECT_EQ(events, Events{}) << c.now;
            EXPECT_EQ(refresh.lastUpdateTicks, c.lastRefresh);
            EXPECT_EQ(refresh.lastUpdateBytes, 0u);
        }
    }
}

TEST_F(ProgressRefresh, IntervalAndElapsedTimeWrapWithTheCounter)
{
    Start(4294967000u, true, 1296000);
    refresh.lastPercent = 10;
    // 129600 bytes in 1296 ms are 100 bytes a millisecond, and the 1166400 left need 11664 ms. The
    // percentage is exactly 10, as already stored, so no caption or bar event comes first.
    EXPECT_EQ(Block(1000, 129600), (Events{
                                       "rate: 100 KB/Sec",
                                       "time left: 11 sec (126.6 KB of 1.24 MB copied)",
                                   }));
}

TEST_F(ProgressRefresh, FirstBlockCompletingTheFileWithinASecond)
{
    Start(7000, true, 500);
    // The caption and bar do not wait for the one-second limit, but the rate and time left do. The
    // bar gets 0 because 500 bytes are less than one unit, and its top is 0 as well.
    EXPECT_EQ(Block(7400, 500), (Events{
                                    "caption: 100% of Corvane Components Completed",
                                    "bar: 0",
                                }));
    EXPECT_EQ(ProgressBarTop(refresh.fileSize), 0);
}

TEST_F(ProgressRefresh, CaptionAndBarChangeOnlyWithTheWholePercentage)
{
    Start(0, true, 10000000);
    Events all;
    // The clock stays at 0, which keeps rate and time-left events out. The first block past 100000
    // bytes is number 98 (100352 bytes) and the first past 200000 is number 196, which gives the
    // two bar positions; the other blocks show nothing.
    for (std::uint64_t bytes = 1024; bytes <= 250000; bytes += 1024) {
        const Events events = Block(0, bytes);
        all.insert(all.end(), events.begin(), events.end());
    }
    EXPECT_EQ(all, (Events{
                       "caption: 1% of Corvane Components Completed",
                       "bar: 98",
                       "caption: 2% of Corvane Components Completed",
                       "bar: 196",
                   }));
}

TEST_F(ProgressRefresh, CompleteFileShowsNoTimeLeft)
{
    Start(0, true, 1200000);
    refresh.lastPercent = 99;
    // The bar ends at 1171, one short of its top of 1172, because the position is rounded down.
    EXPECT_EQ(Block(5000, 1200000), (Events{
                                        "caption: 100% of Corvane Components Completed",
                                        "bar: 1171",
                                        "rate: 240 KB/Sec",
                                        "time left: 0 sec (1.14 MB of 1.14 MB copied)",
                                    }));
}

TEST_F(ProgressRefresh, UnknownSizeChangesOnlyTheRate)
{
    Start(0, false, 0);
    EXPECT_EQ(Block(900, 2048), Events{});
    // The quiet block at 900 ms did not restart the interval, so this rate is 4096 bytes over 1500
    // ms.
    EXPECT_EQ(Block(1500, 4096), (Events{"rate: 2.73 KB/Sec"}));
    // 1024 bytes over 1500 ms are about 0.683 bytes a millisecond. Below 1 the rate is shown in
    // bytes, here 0.683 times 1024, or 699.
    EXPECT_EQ(Block(3000, 4096 + 1024), (Events{"rate: 699 Bytes/Sec"}));
    EXPECT_EQ(refresh.lastPercent, 0);
}

// A server that sends more than it announced must not drive the percentage past 100, the
// bar past its top or the time left to a wrapped remaining count.
TEST_F(ProgressRefresh, MoreBytesThanAnnounced)
{
    Start(0, true, 1200000);
    refresh.lastPercent = 99;
    // 1250000 bytes are 1220 whole units, capped at the top of 1172. The copied size is not capped
    // and shows what really arrived.
    EXPECT_EQ(Block(2000, 1250000), (Events{
                                        "caption: 100% of Corvane Components Completed",
                                        "bar: 1172",
                                        "rate: 625 KB/Sec",
                                        "time left: 0 sec (1.19 MB of 1.14 MB copied)",
                                    }));
    // The capped percentage is still 100, so the caption and bar are not sent again.
    EXPECT_EQ(Block(4000, 2500000), (Events{
                                        "rate: 625 KB/Sec",
                                        "time left: 0 sec (2.38 MB of 1.14 MB copied)",
                                    }));
    EXPECT_EQ(refresh.lastPercent, 100);
}

TEST_F(ProgressRefresh, KnownSizeOfZeroWithABody)
{
    Start(0, true, 0);
    // A known size of 0 counts as complete once a block arrives, with no division by the size. The
    // percentage goes from 0 to 100 here, so the second block brings only the rate and time left.
    EXPECT_EQ(Block(1500, 1024), (Events{
                                     "caption: 100% of Corvane Components Completed",
                                     "bar: 0",
                                     "rate: 699 Bytes/Sec",
                                     "time left: 0 sec (1.0 KB of 0 Bytes copied)",
                                 }));
    EXPECT_EQ(Block(3000, 2048), (Events{
                                     "rate: 699 Bytes/Sec",
                                     "time left: 0 sec (2.0 KB of 0 Bytes copied)",
                                 }));
}

TEST_F(ProgressRefresh, TimeLeftBeyond32BitsShowsTheLongestDuration)
{
    // One byte in 4294967295 ms of a 4 GB file: about 1.8e16 seconds.
    Start(1, true, 4294967295u);
    // With the tick count at 0 this makes the interval 2000 ms, while the elapsed time since tick
    // 1 wraps to 4294967295 ms.
    refresh.lastUpdateTicks = 4294965296u;
    // The seconds are held at 4294967295, the largest 32-bit value, which is 71582788 minutes and
    // 15 seconds. One byte is still 0%, so there is no caption.
    EXPECT_EQ(Block(0, 1), (Events{
                               "rate: 1 Bytes/Sec",
                               "time left: 71582788 min 15 sec (1 Bytes of 4096.00 MB copied)",
                           }));
}

TEST_F(ProgressRefresh, SizesPast32Bits)
{
    Start(0, true, 12000000000u);
    refresh.lastPercent = 49;
    // 6000000000 bytes in 600000 ms are 10000 bytes a millisecond, so the other half needs another
    // 600 seconds. Both byte counts exceed 32 bits and would give wrong figures if narrowed on the
    // way.
    EXPECT_EQ(Block(600000, 6000000000u), (Events{
                                              "caption: 50% of Corvane Components Completed",
                                              "bar: 22888",
                                              "rate: 10000 KB/Sec",
                                              "time left: 10 min (5722.05 MB of 11444.09 MB copied)",
                                          }));
}

// The display throttle: an update at most every interval, the first block's always, and the
// last block's once the body has ended when the throttle held it back; an interval of 0
// shows every block as UpdateProgressDisplay does.
TEST_F(ProgressRefresh, ThrottleShowsAtMostEveryIntervalAndTheLastBlock)
{
    struct Step {
        std::uint32_t now;
        std::uint64_t bytes;
        bool end;
        std::size_t events; // what the display is called with
        bool behind;        // after the call
    };
    struct Case {
        const char* label;
        std::uint32_t interval;
        std::vector<Step> steps;
    } const cases[] = {
        {"every block without an interval", 0,
         {{10, 100000, false, 2, false}, {20, 200000, false, 2, false}, {30, 300000, true, 0, false}}},
        {"the first block at once, then every 100 ms", 100,
         {{10, 100000, false, 2, false}, {60, 200000, false, 0, true}, {109, 300000, false, 0, true},
          {110, 400000, false, 2, false}, {150, 500000, false, 0, true}, {160, 600000, true, 2, false}}},
        {"nothing left to show at the end", 100,
         {{10, 100000, false, 2, false}, {200, 200000, false, 2, false}, {210, 200000, true, 0, false}}},
        {"across the counter's wrap", 100,
         {{4294967290u, 100000, false, 2, false}, {50, 200000, false, 0, true}, {94, 300000, false, 2, false}}},
    };
    for (const Case& c : cases) {
        refresh = StartProgressRefresh(c.steps.front().now, true, 1000000, 0, c.interval);
        for (const Step& step : c.steps) {
            const Events events = Throttled(step.now, step.bytes, step.end);
            EXPECT_EQ(events.size(), step.events) << c.label << " at " << step.now;
            EXPECT_EQ(refresh.behind, step.behind) << c.label << " at " << step.now;
        }
    }
}

// The time left at the average speed, as the single download and the queue reckon it.
TEST(SecondsLeftAtAverage, ReckonsAndStopsAt32Bits)
{
    struct Case {
        std::uint32_t elapsed;
        std::uint64_t moved;
        std::uint64_t remaining;
        std::uint32_t seconds;
    } const cases[] = {
        {1000, 1000, 5000, 5},
        {1000, 1000, 0, 0},
        {1999, 1000, 1000, 1}, // truncated toward zero
        {4294967295u, 1, 4294967295u, UINT32_MAX},
        {1, 12000000000u, 12000000000u, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsLeftAtAverage(c.elapsed, c.moved, c.remaining), c.seconds) << c.elapsed << " " << c.moved;
    }
}

} // namespace
