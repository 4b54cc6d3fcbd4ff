/*
 * Drives MicCheck with a synthetic device set and fake time. Device answers and timers arrive
 * through time.advance, as the advance(0) after each open shows. The tests trace statuses through
 * the six-second silence and fifteen-second pending limits, open failures, a microphone vanishing
 * mid-check and reuse of a key. The last test pins the meter's bar edges.
 */
#include "room/devices/mic_check.h"

#include "common/testing/fake_time.h"
#include "room/devices/preview_texts.h"
#include "room/devices/synthetic_device_set.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vl::room {
namespace {

using vl::testing::FakeTime;

class MicCheckTest : public ::testing::Test {
protected:
    // Counts change callbacks so a test can check that notifications happened.
    MicCheckTest() { check.setOnChanged([this] { ++changes; }); }

    FakeTime time;
    // Declared after `time` and before `check`, since members are built in order and each uses the
    // one before.
    SyntheticDeviceSet devices{time};
    MicCheck check{devices, time, time.clock()};
    int changes = 0;
};

TEST_F(MicCheckTest, AVoiceMakesItOkAndItStaysOk) {
    // An empty id with attempt 0 opens the default microphone, kMicrophoneId.
    check.open({}, 0);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    EXPECT_EQ(check.deviceId(), SyntheticDeviceSet::kMicrophoneId);
    time.advance(2000);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    EXPECT_EQ(check.bars(), 0);

    // A tone just under the threshold (level 0.055) is not a voice; at 0.06 it is.
    devices.playTone(0.055 * std::sqrt(2.0));
    time.advance(500);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    // The amplitude carries √2 so the tone's RMS level is 0.0605, just above kMicVoiceLevel 0.06.
    // One 50 ms level window is enough to reach Ok.
    devices.playTone(0.0605 * std::sqrt(2.0));
    time.advance(50);
    EXPECT_EQ(check.status(), MicStatus::Ok);
    // A level of 0.0605 shows one bar, as the MeterBars cases give for levels from 0.04 to 0.1.
    EXPECT_EQ(check.bars(), 1);

    devices.playSilence();
    time.advance(30'000);
    EXPECT_EQ(check.status(), MicStatus::Ok) << "stays ok";
    // After silence the level reads 0 while the status stays Ok.
    EXPECT_EQ(check.level(), 0.0);
    EXPECT_GT(changes, 0);
}

TEST_F(MicCheckTest, SilentAfterSixSecondsThenOkWhenSpokenTo) {
    check.open({}, 0);
    // The open is answered here, and the six seconds of kMicSilentAfterMs count from this moment.
    time.advance(0); // the device answers
    time.advance(5999);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    time.advance(1);
    EXPECT_EQ(check.status(), MicStatus::Silent);
    EXPECT_EQ(micStatusTextKey(check.status()), "micErr");
    EXPECT_TRUE(micNeedsFix(check.status()));

    // Silent does not turn into Pending, however long it lasts.
    time.advance(20'000);
    EXPECT_EQ(check.status(), MicStatus::Silent) << "silence is not pending";

    // A single loud window is enough to leave Silent for Ok.
    devices.playTone(0.5);
    time.advance(50);
    EXPECT_EQ(check.status(), MicStatus::Ok) << "speaking loudly afterwards";
    EXPECT_FALSE(micNeedsFix(check.status()));
}

TEST_F(MicCheckTest, PendingWhenTheDeviceDoesNotAnswerForFifteenSeconds) {
    // Holding the open keeps the device from answering, as a waiting permission prompt would.
    // After kMediaOpenHintMs, 15 s, the status becomes Pending.
    devices.setOpenHeld(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, true);
    check.open({}, 0);
    time.advance(14'999);
    EXPECT_EQ(check.status(), MicStatus::Checking) << "not silent: nothing is listening yet";
    time.advance(1);
    EXPECT_EQ(check.status(), MicStatus::Pending);
    EXPECT_EQ(micStatusTextKey(check.status()), "micPending");

    // The prompt is answered later: listening starts, with its own six seconds.
    time.advance(10'000);
    devices.setOpenHeld(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, false);
    // With the hold lifted, advance(0) delivers the opened event. The status returns to Checking
    // with a fresh six-second silence clock, not one counted from the open.
    time.advance(0);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    time.advance(5'999);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    time.advance(1);
    EXPECT_EQ(check.status(), MicStatus::Silent);
}

TEST_F(MicCheckTest, OpenFailuresGiveTheirProblem) {
    struct Case {
        const char* name;
        MicStatus status;
        const char* key;
    };
    const Case cases[] = {
        {"NotAllowedError", MicStatus::Blocked, "micBlocked"},
        {"NotFoundError", MicStatus::None, "micNone"},
        {"NotReadableError", MicStatus::Busy, "micBusy"},
    };
    // Each case opens with a new attempt so open starts over instead of keeping the previous key.
    int attempt = 0;
    for (const Case& c : cases) {
        devices.setOpenFailure(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, QString::fromLatin1(c.name));
        check.open({}, ++attempt);
        time.advance(0);
        EXPECT_EQ(check.status(), c.status) << c.name;
        EXPECT_EQ(micStatusTextKey(check.status()), c.key);
        // A minute later a loud tone still does not move a failed status; only a new open does.
        time.advance(60'000);
        devices.playTone(0.9);
        time.advance(100);
        EXPECT_EQ(check.status(), c.status) << "a problem stays " << c.name;
        devices.playSilence();
    }
    // A failed status has no due time, so rearm leaves no timer running.
    EXPECT_EQ(time.activeTimers(), 0) << "nothing waits on time";

    devices.setOpenFailure(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, {});
    check.open({}, ++attempt);
    // The retry reads Checking before the device answers.
    EXPECT_EQ(check.status(), MicStatus::Checking) << "a retry starts over";
}

TEST_F(MicCheckTest, AMicrophoneVanishingMidPreviewIsNone) {
    const DeviceInfo headset{QStringLiteral("headset"), QStringLiteral("Headset"), false};
    devices.addDevice(DeviceKind::Microphone, headset);
    devices.playTone(0.5);
    check.open(headset.id, 0);
    time.advance(100);
    ASSERT_EQ(check.status(), MicStatus::Ok);
    EXPECT_EQ(check.deviceId(), "headset");

    devices.removeDevice(DeviceKind::Microphone, headset.id);
    // Removing the open device fails it with NotFoundError, which maps to None, and the failure
    // handler zeroes the level.
    time.advance(0);
    EXPECT_EQ(check.status(), MicStatus::None);
    EXPECT_EQ(micStatusTextKey(check.status()), "micNone");
    EXPECT_EQ(check.level(), 0.0);
    time.advance(60'000);
    EXPECT_EQ(check.status(), MicStatus::None);

    // Trying again with the same choice falls back to the default microphone.
    check.open(headset.id, 1);
    EXPECT_EQ(check.deviceId(), SyntheticDeviceSet::kMicrophoneId);
    time.advance(50);
    EXPECT_EQ(check.status(), MicStatus::Ok);
}

TEST_F(MicCheckTest, OneOpenPerKey) {
    check.open({}, 0);
    time.advance(3000);
    // The same key is ignored, so the clock runs from the first open: 3000 + 3000 ms reaches the
    // six-second limit and Silent.
    check.open({}, 0);
    EXPECT_EQ(devices.openCount(DeviceKind::Microphone), 1);
    time.advance(3000);
    EXPECT_EQ(check.status(), MicStatus::Silent) << "the same key keeps its clock";

    // A new attempt closes the old meter before opening, so only one microphone is open.
    check.open({}, 1);
    EXPECT_EQ(check.status(), MicStatus::Checking);
    EXPECT_EQ(devices.openCount(DeviceKind::Microphone), 1) << "the old one closed";

    // close stops both the meter and the timer, leaving nothing open and nothing waiting.
    check.close();
    EXPECT_EQ(devices.openCount(DeviceKind::Microphone), 0);
    EXPECT_EQ(time.activeTimers(), 0);
}

TEST(MicStatusRules, MeterBars) {
    struct Case {
        double level;
        int bars;
    };
    // 0.03 and 0.04, and 0.1 and 0.11, bracket bar edges. 0.35 (kMeterFullLevel) and above fills
    // all five bars, and a negative level shows none.
    const Case cases[] = {{0.0, 0}, {0.03, 0}, {0.04, 1}, {0.06, 1}, {0.1, 1}, {0.11, 2}, {0.35, 5}, {0.9, 5}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(meterBars(c.level), c.bars) << c.level;
}

} // namespace
} // namespace vl::room
