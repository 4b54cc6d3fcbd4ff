/*
 * Exercises CamCheck against the synthetic device set. One fake time serves as both timer factory
 * and clock, so each advance runs due timers deterministically. The tests walk the status through
 * first frames, the fifteen-second pending hint, a vanished device, each open failure name,
 * switching off, and a sink destroyed before the camera.
 */
#include "room/devices/cam_check.h"

#include "common/testing/fake_time.h"
#include "room/devices/preview_texts.h"
#include "room/devices/synthetic_device_set.h"

#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

using vl::testing::FakeTime;

class CamCheckTest : public ::testing::Test {
protected:
    FakeTime time;
    SyntheticDeviceSet devices{time};
    CamCheck check{devices, time, time.clock()};
    QVideoSink sink;
};

TEST_F(CamCheckTest, OpeningThenOkOnTheFirstFrame) {
    EXPECT_EQ(check.status(), CamStatus::Off);
    EXPECT_EQ(camStatusTextKey(check.status()), "");
    QSize shown;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& f) { shown = f.size(); });
    check.open({}, 0, &sink);
    EXPECT_EQ(check.status(), CamStatus::Opening);
    EXPECT_EQ(camStatusTextKey(check.status()), "camOpening");
    // The synthetic camera delivers its first frame from a zero-delay timer, so advancing by zero
    // is enough to reach Ok.
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::Ok);
    EXPECT_EQ(camStatusTextKey(check.status()), "camOk");
    EXPECT_EQ(shown, kPreviewSize);
    EXPECT_TRUE(camWorking(check.status()));
    // Once the status is Ok there is no deadline, so the timer is stopped and a minute later
    // nothing has changed.
    time.advance(60'000);
    EXPECT_EQ(check.status(), CamStatus::Ok);
}

TEST_F(CamCheckTest, PendingAfterFifteenSecondsWithoutAFrameThenOkWhenOneComes) {
    // Holding the open keeps the first frame back, which lets the pending deadline fire at exactly
    // 15000 ms.
    devices.setOpenHeld(DeviceKind::Camera, SyntheticDeviceSet::kCameraId, true);
    check.open({}, 0, &sink);
    time.advance(14'999);
    EXPECT_EQ(check.status(), CamStatus::Opening);
    time.advance(1);
    EXPECT_EQ(check.status(), CamStatus::Pending);
    EXPECT_EQ(camStatusTextKey(check.status()), "camPending");
    devices.setOpenHeld(DeviceKind::Camera, SyntheticDeviceSet::kCameraId, false);
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::Ok);
}

TEST_F(CamCheckTest, ACameraVanishingMidPreviewIsNone) {
    check.open({}, 0, &sink);
    time.advance(500);
    ASSERT_EQ(check.status(), CamStatus::Ok);
    devices.removeDevice(DeviceKind::Camera, SyntheticDeviceSet::kCameraId);
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::None);
    EXPECT_EQ(camStatusTextKey(check.status()), "camNone");
    EXPECT_FALSE(camWorking(check.status()));
    time.advance(60'000);
    EXPECT_EQ(check.status(), CamStatus::None);

    // A retry on a machine without a camera fails as missing again; one plugged in works.
    check.open({}, 1, &sink);
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::None);
    devices.addDevice(DeviceKind::Camera, {QStringLiteral("usb"), QStringLiteral("USB"), true});
    // An empty device id lets the set pick the camera, and deviceId then reports the one it chose.
    check.open({}, 2, &sink);
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::Ok);
    EXPECT_EQ(check.deviceId(), "usb");
}

TEST_F(CamCheckTest, OpenFailuresAndSwitchingOff) {
    struct Case {
        const char* name;
        CamStatus status;
    };
    const Case cases[] = {
        {"NotAllowedError", CamStatus::Blocked},
        {"OverconstrainedError", CamStatus::None},
        {"NotReadableError", CamStatus::Busy},
    };
    int attempt = 0;
    for (const Case& c : cases) {
        devices.setOpenFailure(DeviceKind::Camera, SyntheticDeviceSet::kCameraId, QString::fromLatin1(c.name));
        check.open({}, ++attempt, &sink);
        // Twenty seconds passes the pending deadline, which shows that the timer does not
        // overwrite a failure status.
        time.advance(20'000);
        EXPECT_EQ(check.status(), c.status) << c.name;
    }
    devices.setOpenFailure(DeviceKind::Camera, SyntheticDeviceSet::kCameraId, {});
    check.open({}, ++attempt, &sink);
    time.advance(0);
    EXPECT_EQ(check.status(), CamStatus::Ok);

    check.switchOff();
    EXPECT_EQ(check.status(), CamStatus::Off);
    // Switching off releases the camera, so no device stays open and no further frames are
    // produced.
    EXPECT_EQ(devices.openCount(DeviceKind::Camera), 0) << "the camera stops";
    const qint64 frames = devices.framesDelivered();
    time.advance(1000);
    EXPECT_EQ(devices.framesDelivered(), frames);
}

TEST_F(CamCheckTest, TheSinkMayGoFirst) {
    auto own = std::make_unique<QVideoSink>();
    check.open({}, 0, own.get());
    time.advance(100);
    // The sink is destroyed while the camera still runs, and the status stays Ok through the later
    // frame deliveries.
    own.reset();
    time.advance(1000);
    EXPECT_EQ(check.status(), CamStatus::Ok);
}

} // namespace
} // namespace vl::room
