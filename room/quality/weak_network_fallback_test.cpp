/*
 * Drives WeakNetworkFallback with a fake clock and a settable own network level, and records every
 * level it reports and every toast it raises. The two tests check when the level steps down toward
 * audio only, when it steps back up, and that stopping resets the level and ends its timer.
 */
#include "room/quality/weak_network_fallback.h"

#include "common/testing/fake_time.h"
#include "room/quality/quality_constants.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

struct WeakNetworkFallbackTest : ::testing::Test {
    testing::FakeTime time;
    std::optional<NetLevel> own;
    // Declared after time and own, so both exist when the fallback is built. Its level is read
    // only through the lambda on each beat of the fake timer, so advancing time is what runs the
    // evaluations.
    WeakNetworkFallback fallback{[this] { return own; }, &time.clock(), &time};
    std::vector<int> levels;
    int toasts = 0;

    void SetUp() override {
        fallback.setOnLevelChanged([this](int level) { levels.push_back(level); });
        fallback.setOnToast([this] { ++toasts; });
    }
};

TEST_F(WeakNetworkFallbackTest, FollowsTheOwnLevelOnItsBeat) {
    const VideoFocus focus{"me", "speaker", "spot"};
    own = NetLevel::Weak;
    fallback.start();
    // One beat short of the poor-run threshold: the level must still be 0 here and change only on
    // the following beat.
    time.advance(kPoorToAudioMs - kFallbackEvaluateMs);
    EXPECT_EQ(fallback.level(), 0);
    time.advance(kFallbackEvaluateMs);
    EXPECT_EQ(fallback.level(), 1);
    EXPECT_EQ(toasts, 1);
    // At level 1 the focused speaker still gets video; at level 2 below it does not.
    EXPECT_TRUE(fallback.receivesVideo("speaker", focus));
    EXPECT_TRUE(fallback.audioOnly("kid", true, focus));

    time.advance(kPoorToAllAudioMs);
    EXPECT_EQ(fallback.level(), 2);
    EXPECT_FALSE(fallback.receivesVideo("speaker", focus));

    own = NetLevel::Good;  // first seen on the next beat
    time.advance(kGoodToRestoreMs);
    EXPECT_EQ(fallback.level(), 2);
    time.advance(kFallbackEvaluateMs);
    EXPECT_EQ(fallback.level(), 0);
    // Each change is reported once and in order, and only the first step down raised a toast.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(toasts, 1);
}

TEST_F(WeakNetworkFallbackTest, StopGivesAllVideoBackAndEndsTheBeat) {
    own = NetLevel::Weak;
    fallback.start();
    time.advance(kPoorToAudioMs);
    ASSERT_EQ(fallback.level(), 1);
    fallback.stop();
    EXPECT_EQ(fallback.level(), 0);
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
    EXPECT_EQ(time.activeTimers(), 0);

    fallback.start();  // the poor run starts again from nothing
    time.advance(kPoorToAudioMs - kFallbackEvaluateMs);
    EXPECT_EQ(fallback.level(), 0);
}

} // namespace
} // namespace vl::room
