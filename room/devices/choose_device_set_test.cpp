/*
 * Checks the exact-match rule for the variable and that chooseDeviceSet follows it, saving and
 * restoring the process environment around the change.
 */
#include "room/devices/choose_device_set.h"

#include "common/testing/fake_time.h"
#include "room/devices/qt_device_set.h"
#include "room/devices/synthetic_device_set.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(ChooseDeviceSet, OnlyExactlyOneInADevelopmentBuild) {
    struct Case {
        const char* value;
        bool allowed;
        bool wanted;
    };
    const Case cases[] = {
        {"1", true, true},     {"", true, false},  {"0", true, false},
        {"true", true, false}, {"1 ", true, false}, {"1", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(syntheticDevicesWanted(c.value, c.allowed), c.wanted) << c.value << c.allowed;
}

TEST(ChooseDeviceSet, TheVariablePicksTheSet) {
    vl::testing::FakeTime time;
    const QByteArray before = qgetenv(kSyntheticDevicesVariable);
    qputenv(kSyntheticDevicesVariable, "1");
    ChosenDeviceSet chosen = chooseDeviceSet(time);
    if constexpr (kSyntheticDevicesAllowed) {
        ASSERT_NE(chosen.synthetic, nullptr);
        EXPECT_EQ(chosen.synthetic, chosen.set.get());
    } else {
        EXPECT_EQ(chosen.synthetic, nullptr);
    }
    qunsetenv(kSyntheticDevicesVariable);
    chosen = chooseDeviceSet(time);
    EXPECT_EQ(chosen.synthetic, nullptr);
    EXPECT_NE(dynamic_cast<QtDeviceSet*>(chosen.set.get()), nullptr);
    // qgetenv returns a null array for an unset variable, so only a value that was previously set,
    // even an empty one, is put back.
    if (!before.isNull()) qputenv(kSyntheticDevicesVariable, before);
}

} // namespace
} // namespace vl::room
