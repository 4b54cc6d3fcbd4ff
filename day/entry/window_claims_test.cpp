#include "day/entry/window_claims.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

TEST(WindowClaimRules, NewerClaimAndRecentJoin) {
    const RememberedClaims claims{{"subj-a", {{"bbbb", 1'000}, {"0000", 500}}}};
    const struct {
        qint64 mineAt;
        const char* mine;
        bool newer;
    } cases[] = {
        {999, "aaaa", true},    // a later claim of another window
        {1'000, "aaaa", true},  // the same millisecond from a greater id
        {1'000, "cccc", false}, // the same millisecond from a smaller id
        {1'001, "aaaa", false},
        {400, "bbbb", true},    // my own id is never another window; "0000" at 500 is newer
    };
    for (const auto& c : cases)
        EXPECT_EQ(newerWindowClaimed(claims, "subj-a", c.mineAt, c.mine), c.newer) << c.mineAt << " " << c.mine;
    EXPECT_FALSE(newerWindowClaimed(claims, "subj-b", 0, "aaaa"));

    EXPECT_TRUE(anotherWindowJoined(claims, "subj-a", 1'000 + kOtherTabRecentMs - 1));
    EXPECT_FALSE(anotherWindowJoined(claims, "subj-a", 1'000 + kOtherTabRecentMs));
    EXPECT_FALSE(anotherWindowJoined(claims, "subj-b", 1'000));
}

TEST(WindowClaims, WindowsOfOneProcessHearEachOtherButNotThemselves) {
    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    random.push(QByteArray(8, '\x01'));
    random.push(QByteArray(8, '\x02'));
    ClaimChannel channel;
    WindowClaims first(channel, time.clock(), random);
    WindowClaims second(channel, time.clock(), random);
    ASSERT_NE(first.id(), second.id());

    first.post("subj-a");
    EXPECT_FALSE(first.anotherWindowJoined("subj-a")) << "its own claim is not another window's";
    EXPECT_TRUE(second.anotherWindowJoined("subj-a"));
    EXPECT_TRUE(second.newerWindowClaimed("subj-a")) << "no claim of its own yet";

    time.advance(10);
    second.post("subj-a");
    EXPECT_FALSE(second.newerWindowClaimed("subj-a"));
    EXPECT_TRUE(first.newerWindowClaimed("subj-a")) << "the second window joined after the first";
    time.advance(kOtherTabRecentMs);
    EXPECT_FALSE(first.anotherWindowJoined("subj-a"));

    // A claim without a time counts from its arrival.
    channel.post({"subj-b", "ffff", std::nullopt});
    EXPECT_TRUE(first.anotherWindowJoined("subj-b"));
}

} // namespace
} // namespace vl::day
