/*
 * Exercises QtDeviceSet on whatever devices the machine has, and table-tests the error-name
 * translation. The device tests never run an event loop; they pump events by hand to see queued
 * answers. The missing-camera test skips on a machine that has a camera.
 */
#include "room/devices/qt_device_set.h"

#include "room/devices/media_problem.h"
#include "room/devices/qt_device_errors.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

// This machine may have no devices at all: the set is made, lists and closes without trouble,
// and every open answers (asynchronously) instead of hanging or crashing.
TEST(QtDeviceSet, ListsWhateverTheMachineHas) {
    QtDeviceSet devices;
    for (DeviceKind kind : {DeviceKind::Camera, DeviceKind::Microphone, DeviceKind::Speaker}) {
        const QList<DeviceInfo> list = devices.devices(kind);
        // Every listed device must carry a non-empty id.
        for (const DeviceInfo& d : list) EXPECT_FALSE(d.id.isEmpty());
        // A default must exist exactly when the list is non-empty, for each kind.
        EXPECT_EQ(devices.defaultDevice(kind).has_value(), !list.isEmpty());
    }
}

TEST(QtDeviceSet, AMissingCameraFailsAsNotFound) {
    QtDeviceSet devices;
    if (!devices.devices(DeviceKind::Camera).isEmpty()) GTEST_SKIP() << "this machine has a camera";
    std::optional<DeviceError> failure;
    // The events give no first-frame handler and a failed handler that records the error.
    auto camera = devices.openCamera({}, nullptr, {}, 24, {nullptr, [&](const DeviceError& e) { failure = e; }});
    // The failure is queued on the loop, so openCamera alone must not deliver it.
    EXPECT_FALSE(failure) << "never from inside the open";
    // One pass should deliver the zero-delay failure; the cap of 20 keeps a broken open from
    // hanging the test.
    for (int i = 0; i < 20 && !failure; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->name, "NotFoundError");
}

TEST(QtDeviceErrors, CameraErrorsInPlatformNames) {
    struct Case {
        QCamera::Error error;
        const char* message;
        bool listed;
        const char* name; // null: no error
    };
    const Case cases[] = {
        {QCamera::NoError, "", true, nullptr},
        {QCamera::CameraError, "Camera is in use", true, "NotReadableError"},
        {QCamera::CameraError, "Could not open /dev/video0: Permission denied", true, "NotAllowedError"},
        {QCamera::CameraError, "Camera access not authorized", true, "NotAllowedError"},
        {QCamera::CameraError, "Camera is in use", false, "NotFoundError"},
    };
    for (const Case& c : cases) {
        const auto got = cameraErrorName(c.error, QString::fromLatin1(c.message), c.listed);
        if (!c.name) EXPECT_FALSE(got) << c.message;
        else EXPECT_EQ(got.value_or(QString()), QString::fromLatin1(c.name)) << c.message;
    }
}

TEST(QtDeviceErrors, AudioErrorsInPlatformNames) {
    struct Case {
        QAudio::Error error;
        bool listed;
        const char* name;
        std::optional<MediaProblem> problem;
    };
    const Case cases[] = {
        {QAudio::NoError, true, nullptr, std::nullopt},
        {QAudio::UnderrunError, true, nullptr, std::nullopt},
        {QAudio::OpenError, true, "NotReadableError", MediaProblem::Busy},
        {QAudio::IOError, true, "NotReadableError", MediaProblem::Busy},
        {QAudio::FatalError, true, "NotReadableError", MediaProblem::Busy},
        {QAudio::OpenError, false, "NotFoundError", MediaProblem::None},
        {QAudio::FatalError, false, "NotFoundError", MediaProblem::None},
    };
    for (const Case& c : cases) {
        const auto got = audioErrorName(c.error, c.listed);
        if (!c.name) {
            // No-error rows must give no name.
            EXPECT_FALSE(got) << int(c.error);
            continue;
        }
        ASSERT_TRUE(got) << int(c.error);
        EXPECT_EQ(*got, QString::fromLatin1(c.name));
        // Also checks that mediaProblemOf reads each produced name as the expected problem; every
        // named row sets one.
        EXPECT_EQ(mediaProblemOf(*got), *c.problem);
    }
}

} // namespace
} // namespace vl::room
