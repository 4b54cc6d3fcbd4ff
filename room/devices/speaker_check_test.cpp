/*
 * Tests SpeakerCheck against a SyntheticDeviceSet run on FakeTime, with SpeakerMemory backed by an
 * in-memory LocalValues so the stored keys can be seeded and read directly. Each test steps the
 * clock with advance: 0 ms lets the tune's open answer and start, and 2000 ms lets a tune end. The
 * tests check status, playing, outputId, the stored keys and the tunes the set noted. They cover
 * remembering per output, forgetting on "no", moving between outputs with wrapping, and a tune
 * whose open fails.
 */
#include "room/devices/speaker_check.h"

#include "common/testing/fake_time.h"
#include "room/devices/synthetic_device_set.h"

#include <QHash>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

using vl::testing::FakeTime;

// Keeps the local values in a public hash so a test can seed a remembered speaker and inspect what
// SpeakerMemory wrote.
class MemoryValues final : public LocalValues {
public:
    std::optional<QString> value(const QString& key) const override {
        // An absent key gives nullopt rather than an empty string, so absent and empty stay
        // distinct.
        if (!values.contains(key)) return std::nullopt;
        return values.value(key);
    }
    void setValue(const QString& key, const QString& value) override { values.insert(key, value); }
    void remove(const QString& key) override { values.remove(key); }

    QHash<QString, QString> values;
};

// Not marked default, so the set's own speaker remains the system default when this one is added.
const DeviceInfo kHeadphones{QStringLiteral("headphones"), QStringLiteral("Headphones"), false};

class SpeakerCheckTest : public ::testing::Test {
protected:
    FakeTime time;
    // The set takes its timers from time, so nothing happens until time.advance is called.
    SyntheticDeviceSet devices{time};
    MemoryValues values;
    SpeakerMemory memory{values};
};

TEST_F(SpeakerCheckTest, TheAnswerIsRememberedPerOutputDevice) {
    devices.addDevice(DeviceKind::Speaker, kHeadphones);
    {
        SpeakerCheck check(devices, memory);
        check.start(kHeadphones.id);
        EXPECT_EQ(check.status(), SpeakerStatus::Preparing);
        check.answer(true);
        // An answer before the tune has started is ignored: nothing has been asked yet.
        EXPECT_EQ(check.status(), SpeakerStatus::Preparing) << "nothing asked yet";
        // The synthetic open answers on a 0 ms timer, so this step starts the tune and moves the
        // check to Ask.
        time.advance(0);
        EXPECT_EQ(check.status(), SpeakerStatus::Ask);
        EXPECT_TRUE(check.playing());
        check.answer(true);
        EXPECT_EQ(check.status(), SpeakerStatus::Ok);
        // The tune lasts 2000 ms; once it ends, playing turns false while the status stays Ok.
        time.advance(2000);
        EXPECT_FALSE(check.playing());
    }
    // The key is the prefix plus the output id, and "1" is the only value SpeakerMemory treats as
    // confirmed.
    EXPECT_EQ(values.values.value(QStringLiteral("velinora.edu.spkOk:headphones")), "1");
    ASSERT_EQ(devices.playedTunes().size(), 1);

    // The next class on this machine: the same output is not asked again, another one is.
    SpeakerCheck next(devices, memory);
    next.start(kHeadphones.id);
    // A remembered output goes straight to Ok without playing a tune.
    EXPECT_EQ(next.status(), SpeakerStatus::Ok);
    time.advance(5000);
    EXPECT_EQ(devices.playedTunes().size(), 1) << "no tune for a remembered speaker";

    // An empty id checks the system default; the set plays it on kSpeakerId, while the memory key
    // uses "default".
    next.start({});
    time.advance(0);
    EXPECT_EQ(next.status(), SpeakerStatus::Ask);
    EXPECT_EQ(devices.playedTunes().last().deviceId, SyntheticDeviceSet::kSpeakerId);
    next.answer(false);
    EXPECT_EQ(next.status(), SpeakerStatus::Err);
    // A "no" writes nothing, so the default stays unconfirmed.
    EXPECT_FALSE(values.values.contains(QStringLiteral("velinora.edu.spkOk:default")));

    // After Err, playing again asks again; this time the "yes" is stored under the "default" key.
    next.playAgain();
    time.advance(0);
    next.answer(true);
    EXPECT_EQ(values.values.value(QStringLiteral("velinora.edu.spkOk:default")), "1")
        << "the system's default output is remembered as default";
}

TEST_F(SpeakerCheckTest, NotHearingForgetsARememberedSpeaker) {
    values.setValue(speakerOkKey(kHeadphones.id), QStringLiteral("1"));
    devices.addDevice(DeviceKind::Speaker, kHeadphones);
    SpeakerCheck check(devices, memory);
    check.start(kHeadphones.id);
    ASSERT_EQ(check.status(), SpeakerStatus::Ok);
    check.playAgain();
    time.advance(0);
    check.answer(false);
    EXPECT_FALSE(memory.confirmed(kHeadphones.id));
}

// Only the set's own speaker exists at first, so there is nothing else to choose until the
// headphones are added.
TEST_F(SpeakerCheckTest, ChoosingOtherSpeakersMovesOnWrappingAndPlaysThere) {
    SpeakerCheck check(devices, memory);
    EXPECT_FALSE(check.canChooseOther());
    devices.addDevice(DeviceKind::Speaker, kHeadphones);
    EXPECT_TRUE(check.canChooseOther());

    check.start({});
    time.advance(0);
    check.answer(false);
    check.chooseOther();
    EXPECT_EQ(check.outputId(), "headphones");
    time.advance(0);
    EXPECT_EQ(check.status(), SpeakerStatus::Ask);
    check.chooseOther();
    // Moving on from the headphones returns to the first output, so the order wraps.
    EXPECT_EQ(check.outputId(), SyntheticDeviceSet::kSpeakerId) << "wraps";
    // 3000 ms lets the third tune reach its 2000 ms end; the noted tunes are default, headphones,
    // default.
    time.advance(3000);
    ASSERT_EQ(devices.playedTunes().size(), 3);
    EXPECT_EQ(devices.playedTunes()[1], (SyntheticDeviceSet::PlayedTune{QStringLiteral("headphones"), 2000, false}))
        << "stopped when moving on";
    EXPECT_EQ(devices.playedTunes()[2].deviceId, SyntheticDeviceSet::kSpeakerId);
}

TEST_F(SpeakerCheckTest, ATuneThatCannotPlayIsNotHeard) {
    // Every open of the default speaker fails with this name, so the check goes to Err without
    // asking, and no answer can store a value.
    devices.setOpenFailure(DeviceKind::Speaker, SyntheticDeviceSet::kSpeakerId, QStringLiteral("NotReadableError"));
    SpeakerCheck check(devices, memory);
    check.start({});
    time.advance(0);
    EXPECT_EQ(check.status(), SpeakerStatus::Err);
    check.answer(true);
    EXPECT_EQ(check.status(), SpeakerStatus::Err) << "not asked";
    EXPECT_TRUE(values.values.isEmpty());
}

} // namespace
} // namespace vl::room
