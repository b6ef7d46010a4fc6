// The URLs of one download: the order they are tried in, and the end text's list of what
// each failed with.
#include "url_list.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlList, TriesEachUrlInTurnAndListsTheFailures)
{
    CUrlList urls;
    urls.Add("http://a/f");
    EXPECT_FALSE(urls.Several());
    EXPECT_FALSE(urls.NextLeft());
    urls.Add("http://b/f");
    urls.Add("http://c/f");
    EXPECT_TRUE(urls.Several());
    EXPECT_TRUE(urls.IsFirst());
    EXPECT_EQ(urls.InHand(), "http://a/f");
    EXPECT_EQ(urls.JoinedFailures(), "");

    const struct {
        const char* failure;
        const char* next;
        const char* list;
    } steps[] = {
        {"a failed", "http://b/f", "a failed"},
        {"b failed", "http://c/f", "a failed; b failed"},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(urls.NextLeft());
        urls.NoteFailure(step.failure);
        urls.MoveToNext();
        EXPECT_FALSE(urls.IsFirst());
        EXPECT_EQ(urls.InHand(), step.next);
        EXPECT_EQ(urls.JoinedFailures(), step.list);
    }
    EXPECT_FALSE(urls.NextLeft());
    urls.NoteFailure("c failed");
    EXPECT_EQ(urls.JoinedFailures(), "a failed; b failed; c failed");
}

} // namespace
