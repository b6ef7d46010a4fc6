// What Start, Wait and Result N push.
#include "builtin_text_source.h"
#include "queue_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = EntryState;

EntryStatus Status(S state, ResultKind kind, unsigned long code = 0, const char* text = "")
{
    EntryStatus status;
    status.state = state;
    status.result.kind = kind;
    status.result.code = code;
    status.result.text = text;
    return status;
}

const char kNotFound[] = "The server answered 404 Not Found";
const char kNoFile[] = "An error occured while opening the file to be downloaded, Error:5";

TEST(QueueResult, GivesEachFilesOwnResult)
{
    struct Case {
        EntryStatus status;
        const char* plain;
        const char* kind;
    };
    const Case cases[] = {
        {Status(S::Done, ResultKind::Ok), "OK", "ok 0"},
        {Status(S::Failed, ResultKind::Http, 404, kNotFound), kNotFound, "http 404"},
        {Status(S::Cancelled, ResultKind::Cancelled), "Cancelled", "cancelled 0"},
        {Status(S::Skipped, ResultKind::Skipped), "Skipped", "skipped 0"},
        {Status(S::NotStarted, ResultKind::Pending), "Pending", "pending 0"},
        {Status(S::Transferring, ResultKind::Pending), "Pending", "pending 0"},
        {Status(S::Waiting, ResultKind::Pending), "Pending", "pending 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EntryResultText(c.status, false), c.plain);
        EXPECT_EQ(EntryResultText(c.status, true), c.kind);
    }
}

struct QueueCase {
    const char* label;
    std::vector<EntryStatus> statuses;
    QueueEnd end;
    bool continueOnFailure;
    std::size_t maxLength;
    const char* plain;
    const char* kind;
};

std::vector<std::string> Names(std::size_t count)
{
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) {
        names.push_back("part" + std::to_string(i) + ".cab");
    }
    return names;
}

void Check(const QueueCase& c)
{
    const CBuiltInTextSource texts;
    QueueResultForm form;
    form.continueOnFailure = c.continueOnFailure;
    form.maxLength = c.maxLength;
    const std::vector<std::string> names = Names(c.statuses.size());
    const std::string plain = QueueResultText(texts, c.statuses, names, c.end, form);
    EXPECT_EQ(plain, c.plain) << c.label;
    EXPECT_LE(plain.size(), c.maxLength) << c.label;
    form.kindWords = true;
    EXPECT_EQ(QueueResultText(texts, c.statuses, names, c.end, form), c.kind) << c.label;
}

TEST(QueueResult, SaysHowTheQueueEnded)
{
    const EntryStatus done = Status(S::Done, ResultKind::Ok);
    const EntryStatus notFound = Status(S::Failed, ResultKind::Http, 404, kNotFound);
    const EntryStatus noFile = Status(S::Failed, ResultKind::File, 5, kNoFile);
    const EntryStatus cancelled = Status(S::Cancelled, ResultKind::Cancelled);
    const EntryStatus skipped = Status(S::Skipped, ResultKind::Skipped);
    const QueueCase cases[] = {
        {"every file done", {done, done}, QueueEnd::Ok, false, 1023, "OK", "ok 0"},
        {"cancelled", {done, cancelled, cancelled}, QueueEnd::Cancelled, false, 1023, "Cancelled", "cancelled 0"},
        {"cancelled after a failure with /continue", {notFound, cancelled}, QueueEnd::Cancelled, true, 1023,
         "Cancelled", "cancelled 0"},
        {"the failure that stopped the queue", {done, notFound, cancelled, skipped}, QueueEnd::Failed, false, 1023,
         kNotFound, "http 404"},
        {"with /continue, every failure", {notFound, done, noFile}, QueueEnd::Failed, true, 1023,
         "2 of 3 files failed: part1.cab (The server answered 404 Not Found); part3.cab (An error occured while "
         "opening the file to be downloaded, Error:5)",
         "http 404"},
        {"with /continue, one failure", {done, noFile}, QueueEnd::Failed, true, 1023,
         "1 of 2 files failed: part2.cab (An error occured while opening the file to be downloaded, Error:5)",
         "file 5"},
        {"still running", {done, Status(S::Transferring, ResultKind::Pending)}, QueueEnd::Running, false, 1023,
         "Pending", "pending 0"},
    };
    for (const QueueCase& c : cases) {
        Check(c);
    }
}

// The installer's strings have a fixed size: failures that do not fit are counted instead.
TEST(QueueResult, CountsTheFailuresThatDoNotFit)
{
    const EntryStatus notFound = Status(S::Failed, ResultKind::Http, 404, kNotFound);
    const std::vector<EntryStatus> four(4, notFound);
    const std::string head = "4 of 4 files failed: ";
    std::string entries[4];
    for (int i = 0; i < 4; ++i) {
        entries[i] = "part" + std::to_string(i + 1) + ".cab (The server answered 404 Not Found)";
    }
    const std::string all = head + entries[0] + "; " + entries[1] + "; " + entries[2] + "; " + entries[3];
    const std::string three = head + entries[0] + "; " + entries[1] + "; " + entries[2] + "; 1 more";
    const std::string two = head + entries[0] + "; " + entries[1] + "; 2 more";
    const std::string none = head + "4 more";
    const QueueCase cases[] = {
        {"all fit exactly", four, QueueEnd::Failed, true, all.size(), all.c_str(), "http 404"},
        {"one byte less: three and the count of the rest", four, QueueEnd::Failed, true, all.size() - 1,
         three.c_str(), "http 404"},
        {"two and the count of the rest", four, QueueEnd::Failed, true, three.size() - 1, two.c_str(), "http 404"},
        {"the count alone", four, QueueEnd::Failed, true, none.size(), none.c_str(), "http 404"},
    };
    for (const QueueCase& c : cases) {
        Check(c);
    }
}

} // namespace
