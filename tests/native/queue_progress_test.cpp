// The queue's total progress, driven step by step as the queue's threads report: after
// every step the bar is where it was or further, and at chosen steps exactly where the
// rules put it.
#include "queue_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

enum class Op { Size, Unknown, There, Begin, Announced, Bytes, Complete, Failed, Stopped };

struct Step {
    Op op;
    std::size_t file;
    std::uint64_t value;
    int bar; // the bar's position after the step; -1: not checked
};

struct Expected {
    std::uint64_t bytesDone;
    bool totalKnown;
    std::uint64_t bytesTotal;
    std::size_t filesDone;
    bool byBytes;
    std::uint16_t bar;
    std::uint64_t moved;
};

struct Scenario {
    const char* label;
    std::size_t files;
    std::vector<Step> steps;
    Expected end;
};

void Apply(CQueueProgress& progress, const Step& step)
{
    switch (step.op) {
    case Op::Size:
        progress.SetSize(step.file, true, step.value);
        break;
    case Op::Unknown:
        progress.SetSize(step.file, false, 0);
        break;
    case Op::There:
        progress.FileThere(step.file, step.value);
        break;
    case Op::Begin:
        progress.BeginTransfers();
        break;
    case Op::Announced:
        progress.FileAnnounced(step.file, step.value);
        break;
    case Op::Bytes:
        progress.FileProgress(step.file, step.value);
        break;
    case Op::Complete:
        progress.FileEnded(step.file, FileOutcome::Complete);
        break;
    case Op::Failed:
        progress.FileEnded(step.file, FileOutcome::Failed);
        break;
    case Op::Stopped:
        progress.FileEnded(step.file, FileOutcome::Stopped);
        break;
    }
}

void RunScenario(const Scenario& s)
{
    CQueueProgress progress(s.files);
    std::uint16_t before = progress.Figures().barPosition;
    for (std::size_t i = 0; i < s.steps.size(); ++i) {
        Apply(progress, s.steps[i]);
        const std::uint16_t now = progress.Figures().barPosition;
        EXPECT_GE(now, before) << s.label << ", step " << i << ": the bar moved back";
        if (s.steps[i].bar >= 0) {
            EXPECT_EQ(now, s.steps[i].bar) << s.label << ", step " << i;
        }
        before = now;
    }
    const QueueFigures& f = progress.Figures();
    EXPECT_EQ(f.bytesDone, s.end.bytesDone) << s.label;
    EXPECT_EQ(f.totalKnown, s.end.totalKnown) << s.label;
    EXPECT_EQ(f.bytesTotal, s.end.bytesTotal) << s.label;
    EXPECT_EQ(f.filesDone, s.end.filesDone) << s.label;
    EXPECT_EQ(f.filesTotal, s.files) << s.label;
    EXPECT_EQ(f.barByBytes, s.end.byBytes) << s.label;
    EXPECT_EQ(f.barPosition, s.end.bar) << s.label;
    EXPECT_EQ(f.bytesMoved, s.end.moved) << s.label;
}

TEST(QueueProgress, CountsBytesOverTheWholeQueueAndEndsAtTheTop)
{
    const Scenario scenarios[] = {
        {"two files, one after the other",
         2,
         {{Op::Size, 0, 1000, 0},
          {Op::Size, 1, 3000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 500, 1250},
          {Op::Bytes, 0, 1000, 2500},
          {Op::Complete, 0, 0, 2500},
          {Op::Bytes, 1, 1500, 6250},
          {Op::Bytes, 1, 3000, 9999}, // all bytes in, the file not yet checked: below the top
          {Op::Complete, 1, 0, 10000}},
         {4000, true, 4000, 2, true, 10000, 4000}},
        {"nothing moves before the transfers begin",
         1,
         {{Op::Size, 0, 100, 0}, {Op::Bytes, 0, 50, 0}, {Op::Begin, 0, 0, 5000}},
         {50, true, 100, 0, true, 5000, 50}},
        {"files there already count as done",
         3,
         {{Op::There, 0, 3000, 0},
          {Op::Size, 1, 500, 0},
          {Op::Size, 2, 500, 0},
          {Op::Begin, 0, 0, 7500},
          {Op::Bytes, 1, 500, 8750},
          {Op::Complete, 1, 0, 8750},
          {Op::Bytes, 2, 500, 9999},
          {Op::Complete, 2, 0, 10000}},
         {4000, true, 4000, 3, true, 10000, 1000}},
        {"every file there: the top at once",
         2,
         {{Op::There, 0, 10, 0}, {Op::There, 1, 20, 10000}},
         {30, true, 30, 2, false, 10000, 0}},
        {"an empty queue is done",
         0,
         {},
         {0, true, 0, 0, false, 10000, 0}},
        {"files of 0 bytes",
         2,
         {{Op::Size, 0, 0, 0}, {Op::Size, 1, 0, 0}, {Op::Begin, 0, 0, 0},
          {Op::Complete, 0, 0, 0}, {Op::Complete, 1, 0, 10000}},
         {0, true, 0, 2, true, 10000, 0}},
    };
    for (const Scenario& s : scenarios) {
        RunScenario(s);
    }
}

TEST(QueueProgress, NeverMovesBack)
{
    const Scenario scenarios[] = {
        {"a try that starts the file over",
         1,
         {{Op::Size, 0, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 600, 6000},
          {Op::Bytes, 0, 100, 6000}, // the next try's first block: done stays at 600
          {Op::Bytes, 0, 500, 6000},
          {Op::Bytes, 0, 800, 8000},
          {Op::Bytes, 0, 1000, 9999},
          {Op::Complete, 0, 0, 10000}},
         {1000, true, 1000, 1, true, 10000, 1600}},
        {"a try that goes on from the bytes kept",
         1,
         {{Op::Size, 0, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 400, 4000},
          {Op::Bytes, 0, 700, 7000},
          {Op::Complete, 0, 0, 10000}},
         {700, true, 700, 1, true, 10000, 700}},
        {"a file bigger than announced grows the total with its bytes",
         2,
         {{Op::Size, 0, 1000, 0},
          {Op::Size, 1, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 1000, 5000},
          {Op::Bytes, 0, 2000, 6666}, // 2000 of 3000
          {Op::Complete, 0, 0, 6666},
          {Op::Bytes, 1, 500, 8333}},
         {2500, true, 3000, 1, true, 8333, 2500}},
        {"a try's answer announces more than sizing found: the bar holds",
         2,
         {{Op::Size, 0, 1000, 0},
          {Op::Size, 1, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 1000, 5000},
          {Op::Complete, 0, 0, 5000},
          {Op::Announced, 1, 9000, 5000}, // 1000 of 10000 now: held at 50%
          {Op::Bytes, 1, 4000, 5000},     // 5000 of 10000
          {Op::Bytes, 1, 5000, 6000},
          {Op::Bytes, 1, 6000, 7000}},
         {7000, true, 10000, 1, true, 7000, 7000}},
        {"a try's answer announces less than sizing found",
         1,
         {{Op::Size, 0, 4000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 1000, 2500},
          {Op::Announced, 0, 2000, 5000},
          {Op::Bytes, 0, 2000, 9999},
          {Op::Complete, 0, 0, 10000}},
         {2000, true, 2000, 1, true, 10000, 2000}},
        {"a complete file smaller than an earlier try of it held",
         2,
         {{Op::Size, 0, 8000, 0},
          {Op::Size, 1, 2000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 8000, 8000}, // one mirror's file, cut at its end
          {Op::Announced, 0, 5000, 8000},
          {Op::Bytes, 0, 5000, 8000}, // the next mirror's, 5000 bytes
          {Op::Complete, 0, 0, 8000},
          {Op::Bytes, 1, 2000, 9999},
          {Op::Complete, 1, 0, 10000}},
         {7000, true, 7000, 2, true, 10000, 15000}},
    };
    for (const Scenario& s : scenarios) {
        RunScenario(s);
    }
}

TEST(QueueProgress, StaysShortOfTheTopWhenTheQueueDoesNotDoEverything)
{
    const Scenario scenarios[] = {
        {"failed with /continue: its bytes so far count, the rest is done",
         2,
         {{Op::Size, 0, 1000, 0},
          {Op::Size, 1, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 500, 2500},
          {Op::Failed, 0, 0, 3333}, // 500 of 1500
          {Op::Bytes, 1, 1000, 9999},
          {Op::Complete, 1, 0, 10000}},
         {1500, true, 1500, 2, true, 10000, 1500}},
        {"cancelled",
         2,
         {{Op::Size, 0, 1000, 0},
          {Op::Size, 1, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 1000, 5000},
          {Op::Stopped, 0, 0, 5000},
          {Op::Stopped, 1, 0, 5000}}, // what was not done stays to do: the bar stands
         {1000, true, 2000, 2, true, 5000, 1000}},
    };
    for (const Scenario& s : scenarios) {
        RunScenario(s);
    }
}

TEST(QueueProgress, CountsFilesWhenASizeIsNotKnown)
{
    const Scenario scenarios[] = {
        {"one size unknown: the bar counts files, the total is not known",
         4,
         {{Op::Size, 0, 1000, 0},
          {Op::Unknown, 1, 0, 0},
          {Op::Size, 2, 1000, 0},
          {Op::Size, 3, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Bytes, 0, 500, 1250}, // half of one file of four
          {Op::Bytes, 0, 1000, 2500},
          {Op::Complete, 0, 0, 2500},
          {Op::Bytes, 1, 70000, 2500}, // a file of unknown size moves no bar
          {Op::Complete, 1, 0, 5000},
          {Op::Bytes, 2, 250, 5625}},
         {71250, true, 73000, 2, false, 5625, 71250}},
        {"the size learnt during the transfer moves the file's share",
         2,
         {{Op::Unknown, 0, 0, 0},
          {Op::Unknown, 1, 0, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Announced, 0, 1000, 0},
          {Op::Bytes, 0, 500, 2500},
          {Op::Bytes, 0, 1000, 5000},
          {Op::Complete, 0, 0, 5000},
          {Op::Bytes, 1, 10, 5000}},
         {1010, false, 0, 1, false, 5000, 1010}},
        {"the bar counts files to the end of the run",
         2,
         {{Op::Unknown, 0, 0, 0},
          {Op::Size, 1, 1000, 0},
          {Op::Begin, 0, 0, 0},
          {Op::Announced, 0, 1000, 0},
          {Op::Complete, 0, 0, 5000},
          {Op::Bytes, 1, 1000, 9999},
          {Op::Complete, 1, 0, 10000}},
         {1000, true, 1000, 2, false, 10000, 1000}},
    };
    for (const Scenario& s : scenarios) {
        RunScenario(s);
    }
}

TEST(QueueProgress, QueryGivesFourNumbers)
{
    QueueFigures figures;
    figures.filesTotal = 10;
    EXPECT_EQ(QueryText(figures), "0 ? 0 10");
    figures.bytesDone = 1048576;
    figures.totalKnown = true;
    figures.bytesTotal = 6442450944;
    figures.filesDone = 2;
    EXPECT_EQ(QueryText(figures), "1048576 6442450944 2 10");
    EXPECT_EQ(QueryText(CQueueProgress(0).Figures()), "0 0 0 0");
}

} // namespace
