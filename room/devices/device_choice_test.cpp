/*
 * Tests the device-choice rules over one three-entry list where only kB is marked default, so
 * every fallback and every empty choice must land on "b", not on the first entry.
 */
#include "room/devices/device_choice.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

const DeviceInfo kA{QStringLiteral("a"), QStringLiteral("Mic A"), false};
// kB is the only device marked default, so defaultOf must pick it even though kA comes first.
const DeviceInfo kB{QStringLiteral("b"), QStringLiteral("Mic B"), true};
const DeviceInfo kC{QStringLiteral("c"), QStringLiteral("Mic C"), false};

TEST(DeviceChoice, ChosenIdElseTheDefault) {
    const QList<DeviceInfo> list{kA, kB, kC};
    struct Case {
        QString id;
        DeviceInfo device;
        bool fellBack;
    };
    const Case cases[] = {
        {QStringLiteral("c"), kC, false},
        {QStringLiteral("a"), kA, false},
        {QString(), kB, false},           // no choice: the default
        {QStringLiteral("gone"), kB, true}, // a vanished choice: the default, noted
    };
    for (const Case& c : cases) {
        const DeviceChoice got = chooseFrom(list, c.id);
        ASSERT_TRUE(got.device) << c.id.toStdString();
        EXPECT_EQ(got.device->id, c.device.id) << c.id.toStdString();
        EXPECT_EQ(got.fellBack, c.fellBack) << c.id.toStdString();
    }
    // With no device marked, defaultOf falls to the list's first entry.
    EXPECT_EQ(defaultOf({kA, kC})->id, "a") << "no device marked: the first";
    // An empty list gives no device even for a non-empty id.
    EXPECT_FALSE(chooseFrom({}, QStringLiteral("a")).device);
    EXPECT_FALSE(defaultOf({}));
}

TEST(DeviceChoice, NextWrapsAround) {
    const QList<DeviceInfo> list{kA, kB, kC};
    EXPECT_EQ(nextDevice(list, QStringLiteral("a"))->id, "b");
    // "c" sits at index 2 of three, so the next index is (2+1)%3 = 0, which is "a".
    EXPECT_EQ(nextDevice(list, QStringLiteral("c"))->id, "a");
    EXPECT_EQ(nextDevice(list, QStringLiteral("gone"))->id, "a");
    // A single-entry list wraps onto itself: (0+1)%1 = 0.
    EXPECT_EQ(nextDevice({kA}, QStringLiteral("a"))->id, "a");
    EXPECT_FALSE(nextDevice({}, QStringLiteral("a")));
}

} // namespace
} // namespace vl::room
