/*
 * Drives SyntheticDeviceSet with FakeTime, stepping the clock with advance and checking what the
 * event callbacks recorded, the devicesChanged signal, the log, and the set's own records
 * (playedTunes, openCount, framesDelivered). Recorded collects the events of every handle kind.
 * The tests also check that no event runs inside the open call, that a handle may be destroyed
 * from its own event, and that a handle may outlive the set.
 */
#include "room/devices/synthetic_device_set.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/fake_time.h"

#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vl::room {
namespace {

using bridge::testing::LogCapture;
using vl::testing::FakeTime;

const DeviceInfo kUsbCam{QStringLiteral("usb-cam"), QStringLiteral("USB camera"), false};
const DeviceInfo kHeadset{QStringLiteral("headset"), QStringLiteral("Headset mic"), false};

// Counts each kind of event and keeps every level and failure, so a test can read what happened
// after advancing the clock.
struct Recorded {
    int opened = 0;
    int firstFrames = 0;
    std::vector<double> levels;
    std::vector<DeviceError> failures;
    int started = 0;
    int finished = 0;

    CameraPreviewEvents camera() {
        return {[this] { ++firstFrames; }, [this](const DeviceError& e) { failures.push_back(e); }};
    }
    MicrophoneEvents microphone() {
        // The brace order must match the event struct's fields; for the microphone it is opened,
        // level, failed.
        return {[this] { ++opened; }, [this](double l) { levels.push_back(l); },
                [this](const DeviceError& e) { failures.push_back(e); }};
    }
    TuneEvents tune() {
        return {[this] { ++started; }, [this] { ++finished; }, [this](const DeviceError& e) { failures.push_back(e); }};
    }
};

class SyntheticDevices : public ::testing::Test {
protected:
    FakeTime time;
    SyntheticDeviceSet devices{time};
    Recorded rec;
};

TEST_F(SyntheticDevices, StartsWithOneDefaultDeviceOfEachKind) {
    for (DeviceKind kind : {DeviceKind::Camera, DeviceKind::Microphone, DeviceKind::Speaker}) {
        const QList<DeviceInfo> list = devices.devices(kind);
        ASSERT_EQ(list.size(), 1);
        EXPECT_TRUE(list[0].isDefault);
        EXPECT_EQ(devices.defaultDevice(kind)->id, list[0].id);
    }
}

// A non-default device leaves the old default in place; a new default moves the mark, and only one
// stays marked. Removing an id that is not listed emits no signal.
TEST_F(SyntheticDevices, HotPlugAddsAndRemovesWithANotice) {
    QSignalSpy changed(&devices, &DeviceSet::devicesChanged);
    devices.addDevice(DeviceKind::Camera, kUsbCam);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<DeviceKind>(), DeviceKind::Camera);
    EXPECT_EQ(devices.devices(DeviceKind::Camera).size(), 2);
    EXPECT_EQ(devices.defaultDevice(DeviceKind::Camera)->id, SyntheticDeviceSet::kCameraId) << "not a default";

    devices.addDevice(DeviceKind::Microphone, {kHeadset.id, kHeadset.name, true});
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].value<DeviceKind>(), DeviceKind::Microphone);
    EXPECT_EQ(devices.defaultDevice(DeviceKind::Microphone)->id, "headset") << "a new default takes the mark";
    const QList<DeviceInfo> mics = devices.devices(DeviceKind::Microphone);
    EXPECT_EQ(std::count_if(mics.begin(), mics.end(), [](const DeviceInfo& d) { return d.isDefault; }), 1);

    devices.removeDevice(DeviceKind::Camera, kUsbCam.id);
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[2][0].value<DeviceKind>(), DeviceKind::Camera);
    EXPECT_EQ(devices.devices(DeviceKind::Camera).size(), 1);
    devices.removeDevice(DeviceKind::Camera, kUsbCam.id);
    EXPECT_EQ(changed.size(), 3) << "removing what is not there changes nothing";

    devices.removeDevice(DeviceKind::Microphone, kHeadset.id);
    // After the headset default is removed, the test expects the remaining microphone to serve as
    // the default.
    EXPECT_EQ(devices.defaultDevice(DeviceKind::Microphone)->id, SyntheticDeviceSet::kMicrophoneId)
        << "the remaining one serves as the default";
}

TEST_F(SyntheticDevices, AVanishedChoiceFallsBackToTheDefaultLoggedOnce) {
    LogCapture log;
    devices.addDevice(DeviceKind::Microphone, kHeadset);
    // While the headset is listed, choose returns it; once it is removed, choose and the open fall
    // back to the default microphone.
    EXPECT_EQ(devices.choose(DeviceKind::Microphone, kHeadset.id)->id, "headset");
    devices.removeDevice(DeviceKind::Microphone, kHeadset.id);

    EXPECT_EQ(devices.choose(DeviceKind::Microphone, kHeadset.id)->id, SyntheticDeviceSet::kMicrophoneId);
    auto meter = devices.openMicrophone(kHeadset.id, rec.microphone());
    EXPECT_EQ(meter->deviceId(), SyntheticDeviceSet::kMicrophoneId);
    time.advance(0);
    EXPECT_EQ(rec.opened, 1);
    EXPECT_TRUE(rec.failures.empty());
    // The fallback is logged once, although choose and the open both asked for the vanished
    // headset.
    EXPECT_EQ(log.lines().filter(QStringLiteral("headset is not connected")).size(), 1) << log.text().toStdString();
    EXPECT_TRUE(log.lines().filter(QStringLiteral("headset is not connected"))[0].startsWith("[devices] microphone"));

    // No device of the kind at all: nothing to choose, and an open fails as missing.
    devices.removeDevice(DeviceKind::Camera, SyntheticDeviceSet::kCameraId);
    // With no camera listed, choose has nothing to return and the open fails as NotFoundError, one
    // turn later.
    EXPECT_FALSE(devices.choose(DeviceKind::Camera, {}));
    auto camera = devices.openCamera({}, nullptr, {}, 30, rec.camera());
    EXPECT_TRUE(rec.failures.empty()) << "never from inside the open";
    time.advance(0);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0].name, "NotFoundError");
}

TEST_F(SyntheticDevices, CameraDrawsTheTestCardAtTheAskedSizeAndRate) {
    QVideoSink sink;
    int frames = 0;
    QVideoFrame last;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& f) {
        ++frames;
        last = f;
    });
    // 60 fps is asked for; the frames are drawn at the asked size, but the rate is capped.
    auto camera = devices.openCamera({}, &sink, QSize(320, 180), 60, rec.camera());
    EXPECT_EQ(rec.firstFrames, 0) << "never from inside the open";
    time.advance(0);
    EXPECT_EQ(rec.firstFrames, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(last.size(), QSize(320, 180));

    time.advance(1000);
    // One frame at the answer plus one per interval at the 30-per-second cap gives about 31 in the
    // first second.
    EXPECT_NEAR(frames, 31, 1) << "capped at 30 frames a second";
    EXPECT_EQ(rec.firstFrames, 1) << "the first frame is told once";

    const QImage a = last.toImage();
    // 34 ms covers at least one frame interval at the cap, so the test card has moved on.
    time.advance(34);
    const QImage b = last.toImage();
    EXPECT_NE(a, b) << "the picture moves";

    // Destroying the handle stops its frame timer.
    camera.reset();
    const int before = frames;
    time.advance(1000);
    EXPECT_EQ(frames, before) << "closed: no frames";
}

TEST_F(SyntheticDevices, ACameraVanishingMidPreviewFailsAsMissing) {
    QVideoSink sink;
    // At 24 fps the interval is 42 ms, so frames have been delivered by the time the device is
    // removed.
    auto camera = devices.openCamera({}, &sink, {}, 24, rec.camera());
    time.advance(100);
    const qint64 frames = devices.framesDelivered();
    devices.removeDevice(DeviceKind::Camera, SyntheticDeviceSet::kCameraId);
    // The handle counts as done at once, although its failure is reported only on the next turn.
    EXPECT_EQ(devices.openCount(DeviceKind::Camera), 0);
    time.advance(1000);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0].name, "NotFoundError");
    EXPECT_EQ(devices.framesDelivered(), frames) << "stopped with the device";
}

TEST_F(SyntheticDevices, OpensFailWithTheGivenNameOrWaitWhileHeld) {
    // The failure name set on the device comes back in the failure event, and opened is never
    // called.
    devices.setOpenFailure(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, QStringLiteral("NotAllowedError"));
    auto first = devices.openMicrophone({}, rec.microphone());
    time.advance(0);
    ASSERT_EQ(rec.failures.size(), 1u);
    EXPECT_EQ(rec.failures[0].name, "NotAllowedError");
    EXPECT_EQ(rec.opened, 0);

    devices.setOpenFailure(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, {});
    devices.setOpenHeld(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, true);
    auto second = devices.openMicrophone({}, rec.microphone());
    // A held open stays counted as open but gets no answer, however long the clock runs.
    time.advance(60'000);
    EXPECT_EQ(rec.opened, 0) << "no answer while held";
    EXPECT_EQ(devices.openCount(DeviceKind::Microphone), 1);
    devices.setOpenHeld(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, false);
    // Releasing the hold answers on the next turn, not inside setOpenHeld.
    time.advance(0);
    EXPECT_EQ(rec.opened, 1);

    // Breaking the device fails the open meter with the given name while the device stays listed.
    devices.breakDevice(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId, QStringLiteral("NotReadableError"));
    time.advance(0);
    ASSERT_EQ(rec.failures.size(), 2u);
    EXPECT_EQ(rec.failures[1].name, "NotReadableError");
    EXPECT_EQ(devices.devices(DeviceKind::Microphone).size(), 1) << "still listed";
}

TEST_F(SyntheticDevices, MicrophoneHearsToneOrSilenceTwentyTimesASecond) {
    devices.addDevice(DeviceKind::Microphone, kHeadset);
    Recorded other;
    auto meter = devices.openMicrophone({}, rec.microphone());
    auto headset = devices.openMicrophone(kHeadset.id, other.microphone());
    time.advance(1000);
    // Levels come every 50 ms, so one second gives 20; with silence every level is 0.
    ASSERT_EQ(rec.levels.size(), 20u);
    EXPECT_EQ(*std::max_element(rec.levels.begin(), rec.levels.end()), 0.0);

    devices.playTone(0.2);
    rec.levels.clear();
    other.levels.clear();
    time.advance(100);
    ASSERT_EQ(rec.levels.size(), 2u);
    // A sine of peak 0.2 is expected to read as its root mean square, 0.2 / √2 ≈ 0.1414.
    EXPECT_NEAR(rec.levels.back(), 0.2 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(other.levels.back(), 0.2 / std::sqrt(2.0), 0.005);

    // Silencing only the headset leaves the default microphone at the all-microphone tone.
    devices.playSilence(kHeadset.id);
    time.advance(50);
    EXPECT_NEAR(rec.levels.back(), 0.141, 0.005);
    EXPECT_EQ(other.levels.back(), 0.0) << "only that microphone went quiet";

    // While muted the meter reports nothing; after unmuting, one level arrives after one 50 ms
    // interval.
    meter->setMuted(true);
    const auto heard = rec.levels.size();
    time.advance(500);
    EXPECT_EQ(rec.levels.size(), heard) << "a muted meter reports nothing";
    meter->setMuted(false);
    time.advance(50);
    EXPECT_EQ(rec.levels.size(), heard + 1);
}

TEST_F(SyntheticDevices, SpeakersNoteTheTunesTheyPlay) {
    const DeviceInfo headphones{QStringLiteral("headphones"), QStringLiteral("Headphones"), false};
    devices.addDevice(DeviceKind::Speaker, headphones);
    auto tune = devices.playCheckTune(headphones.id, rec.tune());
    time.advance(0);
    EXPECT_EQ(rec.started, 1);
    // The tune ends exactly at 2000 ms: nothing at 1999 ms, finished at 2000.
    time.advance(1999);
    EXPECT_EQ(rec.finished, 0);
    time.advance(1);
    EXPECT_EQ(rec.finished, 1);

    auto stopped = devices.playCheckTune({}, rec.tune());
    time.advance(500);
    // Closed at 500 ms, this tune is noted with its full 2000 ms length but completed false, and
    // it never reports finished.
    stopped->close();
    time.advance(5000);
    EXPECT_EQ(rec.finished, 1);
    const QList<SyntheticDeviceSet::PlayedTune> expected{{QStringLiteral("headphones"), 2000, true},
                                                         {SyntheticDeviceSet::kSpeakerId, 2000, false}};
    EXPECT_EQ(devices.playedTunes(), expected);
}

TEST_F(SyntheticDevices, AHandleMayBeDestroyedFromItsOwnEvent) {
    std::unique_ptr<CameraPreview> camera;
    CameraPreviewEvents events;
    int firstFrames = 0;
    // Destroying the camera inside its first-frame event must not crash, and the destroyed handle
    // no longer counts as open.
    events.firstFrame = [&] {
        ++firstFrames;
        camera.reset();
    };
    camera = devices.openCamera({}, nullptr, {}, 30, events);
    time.advance(1000);
    EXPECT_EQ(firstFrames, 1);
    EXPECT_FALSE(camera);
    EXPECT_EQ(devices.openCount(DeviceKind::Camera), 0);

    std::unique_ptr<MicrophoneMeter> meter;
    // The meter is destroyed inside its own failure event, which is raised by removing its device.
    meter = devices.openMicrophone({}, {nullptr, nullptr, [&](const DeviceError&) { meter.reset(); }});
    devices.removeDevice(DeviceKind::Microphone, SyntheticDeviceSet::kMicrophoneId);
    time.advance(0);
    EXPECT_FALSE(meter);
}

TEST(SyntheticDeviceSetLifetime, HandlesOutlivingTheSetGoQuiet) {
    FakeTime time;
    auto devices = std::make_unique<SyntheticDeviceSet>(time);
    int levels = 0;
    auto meter = devices->openMicrophone({}, {nullptr, [&](double) { ++levels; }, nullptr});
    time.advance(100);
    // 100 ms at the 50 ms interval gives two levels before the set is destroyed.
    EXPECT_EQ(levels, 2);
    devices.reset();
    time.advance(1000);
    EXPECT_EQ(levels, 2);
    // After the set is gone, both calls on the detached handle must return without touching it,
    // and no levels arrive.
    meter->setMuted(false);
    meter->close();
}

} // namespace
} // namespace vl::room
