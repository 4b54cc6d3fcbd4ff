/*
 * Tests the boot cover's delay rules and its controller on a fake clock. The pure rules are
 * checked against tables. A fixture drives one BootCover through entry, first frame, root drawing,
 * holds and boot screens, and draws frames by hand so the two-frame wait can be stepped one frame
 * at a time.
 */
#include "app/frame/boot_cover.h"
#include "app/frame/boot_cover_controller.h"

#include "common/testing/fake_time.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <deque>

using namespace vl::frame;

TEST(BootCoverRules, Delays) {
    struct Mount { std::optional<qint64> remaining; qint64 delay; };
    // Mounting is expected 450 ms before the entry ends, and never later than at once: 1200 gives
    // 750, while 450, 100, 0 and an unknown end all give 0.
    for (const Mount c : {Mount{std::nullopt, 0}, Mount{1200, 750}, Mount{450, 0}, Mount{100, 0}, Mount{0, 0}})
        EXPECT_EQ(mountDelayMs(c.remaining), c.delay);

    struct Removal { std::optional<qint64> exit; qint64 delay; };
    // Removal is expected at the exit length plus 50 ms, with the length clamped to 0..2000: 300
    // gives 350, 5000 gives 2050 like 2000, a negative length gives 50, and an unread length
    // counts as 700.
    for (const Removal c : {Removal{std::nullopt, 750}, Removal{300, 350}, Removal{2000, 2050}, Removal{5000, 2050},
                            Removal{0, 50}, Removal{-5, 50}})
        EXPECT_EQ(removalDelayMs(c.exit), c.delay);

    // The assembly is expected to end 1000 ms after the first frame: 400 ms already gone leaves
    // 600, and 2000 ms gone leaves 0.
    EXPECT_EQ(assemblyDelayMs(10'000, 10'000), 1000);
    EXPECT_EQ(assemblyDelayMs(10'000, 10'400), 600);
    EXPECT_EQ(assemblyDelayMs(10'000, 12'000), 0);
}

TEST(BootCoverRules, AllThreeConditions) {
    struct Case { CoverConditions c; bool leave; };
    const Case cases[] = {
        {{true, true, 0}, true},
        {{false, true, 0}, false},
        {{true, false, 0}, false},
        {{true, true, 1}, false},
    };
    // Each case turns one condition away from the leaving case, so each shows that one condition
    // alone keeps the cover.
    for (const auto& c : cases) EXPECT_EQ(coverMayLeave(c.c), c.leave);
}

namespace {

class BootCoverTest : public ::testing::Test {
protected:
    BootCoverTest()
        : cover(time, time.clock(), [this](std::function<void()> onFrame) { frames.push_back(std::move(onFrame)); }) {}

    // Draws one frame: runs the callbacks waiting for it.
    void frame() {
        // The queue is swapped out first, so a callback registered while this frame runs waits for
        // the next frame; that lets the cover count two distinct frames.
        std::deque<std::function<void()>> due;
        due.swap(frames);
        for (auto& f : due) f();
    }

    vl::testing::FakeTime time;
    std::deque<std::function<void()>> frames;
    BootCover cover;
};

} // namespace

TEST_F(BootCoverTest, MountsBeforeTheEntryEndsAndLeavesAfterTwoFrames) {
    cover.entryStarted(1200);
    EXPECT_FALSE(cover.mounted());
    time.advance(749);
    EXPECT_FALSE(cover.mounted());
    time.advance(1);
    EXPECT_TRUE(cover.mounted());

    cover.rootDrawn();
    // The entry ends at 750 + 450 = 1200 ms; until then the drawn root still waits for it.
    time.advance(449);
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering);
    time.advance(1);  // the entry has ended
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
    // WaitingFrames still reports "covering" to QML, so QML keeps the cover in place until the two
    // frames pass.
    EXPECT_EQ(cover.phaseName(), QStringLiteral("covering"));
    frame();
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
    frame();
    EXPECT_EQ(cover.phase(), BootCover::Phase::Exiting);

    time.advance(749);
    EXPECT_EQ(cover.phase(), BootCover::Phase::Exiting);
    time.advance(1);  // fallback 700 ms + 50 ms
    EXPECT_EQ(cover.phase(), BootCover::Phase::Gone);
}

TEST_F(BootCoverTest, RemovalFollowsTheExitLength) {
    struct Case { qint64 exit; qint64 removal; };
    for (const Case c : {Case{300, 350}, Case{4000, 2050}}) {
        // The frame hook is empty, and pageHidden leaves no entry to wait for, so rootDrawn alone
        // carries this cover straight to Exiting.
        BootCover cover2(time, time.clock(), {});  // no frame hook: the frames pass at once
        cover2.setExitDuration(c.exit);
        cover2.pageHidden();
        cover2.rootDrawn();
        ASSERT_EQ(cover2.phase(), BootCover::Phase::Exiting);
        time.advance(c.removal - 1);
        EXPECT_EQ(cover2.phase(), BootCover::Phase::Exiting);
        time.advance(1);
        EXPECT_EQ(cover2.phase(), BootCover::Phase::Gone);
    }
}

TEST_F(BootCoverTest, UnreadableEntryEndsOneSecondAfterTheFirstFrame) {
    // An unreadable end mounts at once and starts no entry clock; the 1000 ms assembly is counted
    // only from firstFrame.
    cover.entryStarted(-1);
    EXPECT_TRUE(cover.mounted());  // nothing to lead: mount at once
    cover.rootDrawn();
    time.advance(5000);
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering) << "no first frame yet";
    cover.firstFrame();
    time.advance(999);
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering);
    time.advance(1);
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
}

TEST_F(BootCoverTest, EntryEndReportedByTheCover) {
    cover.entryStarted(3000);
    cover.rootDrawn();
    cover.entryEnded();
    EXPECT_TRUE(cover.mounted());
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
}

TEST_F(BootCoverTest, HoldsExpireAfterEightSeconds) {
    cover.pageHidden();
    const int hold = cover.hold();
    cover.hold();
    cover.rootDrawn();
    EXPECT_EQ(cover.holds(), 2);
    // Releasing the same id again changes nothing. The second hold is never released, so it keeps
    // the cover until its 8000 ms limit drops it.
    cover.release(hold);
    cover.release(hold);  // twice is harmless
    time.advance(7999);
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering);
    time.advance(1);
    EXPECT_EQ(cover.holds(), 0);
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
}

TEST_F(BootCoverTest, AHoldDuringTheTwoFramesKeepsTheCover) {
    cover.pageHidden();
    cover.rootDrawn();
    frame();
    // Shown between the two frames, the boot screen's hold stops the wait; hiding it starts a
    // fresh two-frame wait.
    const int bootScreen = cover.bootScreenShown();  // the next route's boot screen
    frame();
    frame();
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering);
    cover.bootScreenHidden(bootScreen);
    EXPECT_EQ(cover.phase(), BootCover::Phase::WaitingFrames);
    frame();
    frame();
    EXPECT_EQ(cover.phase(), BootCover::Phase::Exiting);
    // Too late to hold once the exit has started.
    cover.hold();
    EXPECT_EQ(cover.holds(), 0);
}

TEST_F(BootCoverTest, SlowBootScreenDropsTheCoverAtOnce) {
    QSignalSpy slow(&cover, &BootCover::slowChanged);
    cover.entryStarted(1500);
    cover.bootScreenShown();
    time.advance(14'999);  // the hold ran out at 8 s, but the root route was never drawn
    EXPECT_EQ(cover.phase(), BootCover::Phase::Covering);
    EXPECT_FALSE(cover.slow());
    // At the 15 000 ms slow mark the cover goes straight to Gone and skips Exiting; slowChanged
    // fires exactly once, and a later rootDrawn cannot bring the cover back.
    time.advance(1);
    EXPECT_TRUE(cover.slow());
    EXPECT_EQ(cover.phase(), BootCover::Phase::Gone);  // no exit animation
    EXPECT_EQ(slow.count(), 1);
    cover.rootDrawn();
    EXPECT_EQ(cover.phase(), BootCover::Phase::Gone);
}

TEST_F(BootCoverTest, SlowStateBelongsToTheBootScreen) {
    const int first = cover.bootScreenShown();
    // Ten seconds shown plus ten hidden would pass the 15 s mark on one shared clock. Hiding the
    // screen stops its clock, so slow stays false.
    time.advance(10'000);
    cover.bootScreenHidden(first);
    time.advance(10'000);
    EXPECT_FALSE(cover.slow());

    const int second = cover.bootScreenShown();  // a new boot screen starts its own clock
    time.advance(15'000);
    EXPECT_TRUE(cover.slow());
    cover.bootScreenHidden(second);
    EXPECT_FALSE(cover.slow());
}

TEST_F(BootCoverTest, NoCoverMountsAndIsGone) {
    QSignalSpy phase(&cover, &BootCover::phaseChanged);
    // noCover goes straight to Gone with a single phase change and leaves no timer running.
    cover.noCover();
    EXPECT_TRUE(cover.mounted());
    EXPECT_EQ(cover.phaseName(), QStringLiteral("gone"));
    EXPECT_EQ(phase.count(), 1);
    EXPECT_EQ(time.activeTimers(), 0);
}
