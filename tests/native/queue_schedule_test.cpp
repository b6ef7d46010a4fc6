// Which files of a queue run when, and what a failure or Cancel does to the rest.
#include "queue_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Files = std::vector<std::size_t>;
using S = EntryState;

EntryResult Result(ResultKind kind, const char* text = "")
{
    EntryResult result;
    result.kind = kind;
    result.text = text;
    return result;
}

std::vector<S> States(const CQueueSchedule& schedule)
{
    std::vector<S> states;
    for (const EntryStatus& status : schedule.Statuses()) {
        states.push_back(status.state);
    }
    return states;
}

// Sizes every file (each answered at once) and makes the disk check.
void SizeAll(CQueueSchedule& schedule)
{
    for (Files next = schedule.NextToSize(); !next.empty(); next = schedule.NextToSize()) {
        for (const std::size_t file : next) {
            schedule.Sized(file);
        }
    }
    ASSERT_TRUE(schedule.SizingOver());
    schedule.DiskChecked();
}

TEST(QueueSchedule, RunsAtMostParallelFilesSpreadOverTheHosts)
{
    struct Case {
        const char* label;
        std::vector<std::string> hosts;
        unsigned parallel;
        Files first;  // the first files to transfer
        Files second; // after the first of them ended
    };
    const Case cases[] = {
        {"one at a time, in order", {"a", "a", "b"}, 1, {0}, {1}},
        {"one host, four at once", {"a", "a", "a", "a", "a"}, 4, {0, 1, 2, 3}, {4}},
        {"another host before a second of the first", {"a", "a", "b", "b"}, 2, {0, 2}, {1}},
        {"every host busy: the first not started", {"a", "b", "a", "b", "c"}, 4, {0, 1, 4, 2}, {3}},
        {"more places than files", {"a", "b"}, 4, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        CQueueSchedule schedule(c.hosts, c.parallel, false);
        SizeAll(schedule);
        EXPECT_EQ(schedule.NextToTransfer(), c.first) << c.label;
        EXPECT_EQ(schedule.NextToTransfer(), Files()) << c.label << ": no place is free";
        schedule.TransferEnded(c.first.front(), Result(ResultKind::Ok));
        EXPECT_EQ(schedule.NextToTransfer(), c.second) << c.label;
        // In every case file 2 is now the lowest-numbered one running: the display names it.
        EXPECT_EQ(schedule.CurrentFile(), 1u) << c.label;
    }
}

TEST(QueueSchedule, SizesEveryFileAndChecksTheDiskBeforeAnyBody)
{
    CQueueSchedule schedule({"a", "a", "b", "c"}, 2, false);
    schedule.MarkThere(1);
    schedule.MarkSizeGiven(3);
    EXPECT_EQ(schedule.NextToSize(), Files({0, 2}));
    EXPECT_EQ(schedule.NextToTransfer(), Files()) << "no body while files are sized";
    schedule.Sized(0);
    schedule.Sized(2);
    EXPECT_TRUE(schedule.SizingOver());
    EXPECT_EQ(schedule.NextToTransfer(), Files()) << "no body before the disk check";
    schedule.DiskChecked();
    EXPECT_EQ(schedule.NextToTransfer(), Files({0, 2}));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Transferring, S::Done, S::Transferring, S::Waiting}));
    schedule.TransferEnded(2, Result(ResultKind::Ok));
    EXPECT_EQ(schedule.NextToTransfer(), Files({3}));
    schedule.TransferEnded(0, Result(ResultKind::Ok));
    schedule.TransferEnded(3, Result(ResultKind::Ok));
    EXPECT_EQ(schedule.End(), QueueEnd::Ok);
}

// A runner thread takes one file at a time; the places and the hosts hold as for a list.
TEST(QueueSchedule, HandsOutOneFileAtATime)
{
    CQueueSchedule schedule({"a", "a", "b", "c"}, 3, false);
    EXPECT_EQ(schedule.NextToSize(1), Files({0}));
    EXPECT_EQ(schedule.NextToSize(1), Files({2}));
    EXPECT_EQ(schedule.NextToSize(1), Files({3}));
    EXPECT_EQ(schedule.NextToSize(1), Files()) << "three places, three files sizing";
    schedule.Sized(2);
    EXPECT_EQ(schedule.NextToSize(1), Files({1}));
    schedule.Sized(0);
    schedule.Sized(1);
    schedule.Sized(3);
    schedule.DiskChecked();
    EXPECT_EQ(schedule.NextToTransfer(1), Files({0}));
    EXPECT_EQ(schedule.NextToTransfer(1), Files({2}));
    EXPECT_EQ(schedule.NextToTransfer(2), Files({3}));
}

TEST(QueueSchedule, TheFirstFailureStopsTheRestWithoutContinue)
{
    CQueueSchedule schedule({"a", "b", "c", "d"}, 2, false);
    SizeAll(schedule);
    EXPECT_EQ(schedule.NextToTransfer(), Files({0, 1}));
    EXPECT_EQ(schedule.TransferEnded(1, Result(ResultKind::Http, "The server answered 404 Not Found")), Files({0}));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Transferring, S::Failed, S::Skipped, S::Skipped}));
    EXPECT_EQ(schedule.NextToTransfer(), Files());
    EXPECT_EQ(schedule.End(), QueueEnd::Running);
    // The file stopped breaks as it stops: Cancelled, not a second failure.
    EXPECT_EQ(schedule.TransferEnded(0, Result(ResultKind::Network, "broken")), Files());
    EXPECT_EQ(States(schedule), std::vector<S>({S::Cancelled, S::Failed, S::Skipped, S::Skipped}));
    EXPECT_EQ(schedule.Statuses()[0].result.kind, ResultKind::Cancelled);
    EXPECT_EQ(schedule.Statuses()[2].result.kind, ResultKind::Skipped);
    EXPECT_EQ(schedule.End(), QueueEnd::Failed);
}

TEST(QueueSchedule, AFileCompleteBeforeTheStopReachedItIsDone)
{
    CQueueSchedule schedule({"a", "b"}, 2, false);
    SizeAll(schedule);
    schedule.NextToTransfer();
    EXPECT_EQ(schedule.TransferEnded(0, Result(ResultKind::Hash, "no match")), Files({1}));
    schedule.TransferEnded(1, Result(ResultKind::Ok));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Failed, S::Done}));
}

TEST(QueueSchedule, TriesEveryFileWithContinue)
{
    CQueueSchedule schedule({"a", "a", "a"}, 1, true);
    SizeAll(schedule);
    EXPECT_EQ(schedule.NextToTransfer(), Files({0}));
    EXPECT_EQ(schedule.TransferEnded(0, Result(ResultKind::Http, "404")), Files());
    EXPECT_EQ(schedule.NextToTransfer(), Files({1}));
    schedule.TransferEnded(1, Result(ResultKind::Ok));
    EXPECT_EQ(schedule.NextToTransfer(), Files({2}));
    schedule.TransferEnded(2, Result(ResultKind::File, "5"));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Failed, S::Done, S::Failed}));
    EXPECT_EQ(schedule.End(), QueueEnd::Failed);
}

TEST(QueueSchedule, TheDiskCheckFailsBeforeAnyBody)
{
    {
        CQueueSchedule schedule({"a", "a", "b"}, 1, false);
        SizeAll(schedule);
        schedule.FailBeforeTransfer(0, Result(ResultKind::Disk, "room"));
        schedule.FailBeforeTransfer(1, Result(ResultKind::Disk, "room")); // skipped by then: stays so
        EXPECT_EQ(schedule.NextToTransfer(), Files());
        EXPECT_EQ(States(schedule), std::vector<S>({S::Failed, S::Skipped, S::Skipped}));
        EXPECT_EQ(schedule.End(), QueueEnd::Failed);
    }
    {
        CQueueSchedule schedule({"a", "a", "b"}, 1, true);
        SizeAll(schedule);
        schedule.FailBeforeTransfer(0, Result(ResultKind::Disk, "room"));
        schedule.FailBeforeTransfer(1, Result(ResultKind::Disk, "room"));
        EXPECT_EQ(schedule.NextToTransfer(), Files({2}));
        EXPECT_EQ(States(schedule), std::vector<S>({S::Failed, S::Failed, S::Transferring}));
    }
}

TEST(QueueSchedule, OneCancelEndsEverything)
{
    CQueueSchedule schedule({"a", "b", "c", "d"}, 2, true);
    SizeAll(schedule);
    schedule.NextToTransfer();
    schedule.TransferEnded(0, Result(ResultKind::Ok));
    EXPECT_EQ(schedule.NextToTransfer(), Files({2}));
    EXPECT_EQ(schedule.Cancel(), Files({1, 2}));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Done, S::Transferring, S::Transferring, S::Cancelled}));
    EXPECT_EQ(schedule.NextToTransfer(), Files());
    schedule.TransferEnded(1, Result(ResultKind::Network, "broken as it stopped"));
    schedule.TransferEnded(2, Result(ResultKind::Ok)); // complete before the abort reached it: kept
    EXPECT_EQ(States(schedule), std::vector<S>({S::Done, S::Cancelled, S::Done, S::Cancelled}));
    EXPECT_EQ(schedule.End(), QueueEnd::Cancelled);
}

TEST(QueueSchedule, CancelWhileSizing)
{
    CQueueSchedule schedule({"a", "b", "c"}, 2, false);
    EXPECT_EQ(schedule.NextToSize(), Files({0, 1}));
    EXPECT_EQ(schedule.Cancel(), Files({0, 1}));
    EXPECT_EQ(schedule.NextToSize(), Files());
    schedule.Sized(0);
    schedule.Sized(1);
    EXPECT_TRUE(schedule.SizingOver());
    EXPECT_EQ(States(schedule), std::vector<S>({S::Cancelled, S::Cancelled, S::Cancelled}));
    EXPECT_EQ(schedule.End(), QueueEnd::Cancelled);
}

TEST(QueueSchedule, ACancelAfterTheEndChangesNothing)
{
    CQueueSchedule schedule({"a"}, 1, false);
    SizeAll(schedule);
    schedule.NextToTransfer();
    schedule.TransferEnded(0, Result(ResultKind::Ok));
    EXPECT_EQ(schedule.Cancel(), Files());
    EXPECT_EQ(schedule.End(), QueueEnd::Ok);
}

TEST(QueueSchedule, StartsAgainWhatDidNotEndDone)
{
    CQueueSchedule schedule({"a", "a", "a", "a"}, 1, false);
    SizeAll(schedule);
    schedule.NextToTransfer();
    schedule.TransferEnded(0, Result(ResultKind::Ok));
    schedule.NextToTransfer();
    schedule.TransferEnded(1, Result(ResultKind::Http, "404"));
    EXPECT_EQ(States(schedule), std::vector<S>({S::Done, S::Failed, S::Skipped, S::Skipped}));
    schedule.Restart();
    EXPECT_EQ(States(schedule), std::vector<S>({S::Done, S::NotStarted, S::NotStarted, S::NotStarted}));
    EXPECT_EQ(schedule.Statuses()[1].result.kind, ResultKind::Pending);
    EXPECT_EQ(schedule.End(), QueueEnd::Running);
    SizeAll(schedule);
    EXPECT_EQ(schedule.NextToTransfer(), Files({1}));
}

TEST(QueueSchedule, AnEmptyQueueHasEnded)
{
    CQueueSchedule schedule({}, 1, false);
    EXPECT_TRUE(schedule.SizingOver());
    EXPECT_EQ(schedule.End(), QueueEnd::Ok);
    EXPECT_EQ(schedule.CurrentFile(), kNoFile);
}

} // namespace
