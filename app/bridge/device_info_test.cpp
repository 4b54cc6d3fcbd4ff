/*
 * Checks the device_info mapping. Platform strings other than exactly "windows" become MACOS, and
 * labels are cut at 60 units without splitting a surrogate pair. The server names are the two
 * upper-case values, and fetchDeviceInfo sends no arguments and passes a shell error on as its
 * text.
 */
#include "app/bridge/device_info.h"

#include "app/bridge/testing/capture.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

using testing::Capture;
using testing::FakeInvoker;
using testing::settle;

TEST(DeviceInfo, MapsPlatformAndCutsTheLabel) {
    const QString sixty(60, 'a');
    struct Case {
        const char* name;
        QJsonObject reply;
        DevicePlatform platform;
        QString label;
    };
    // The last cases cover missing fields, which give MACOS and an empty label, and the 60/61
    // length edge.
    const Case cases[] = {
        {"macos", {{"platform", "macos"}, {"name", "Máy của cô Lan"}}, DevicePlatform::Macos, "Máy của cô Lan"},
        {"windows", {{"platform", "windows"}, {"name", "PC"}}, DevicePlatform::Windows, "PC"},
        {"linux maps to MACOS", {{"platform", "linux"}, {"name", "lab-07"}}, DevicePlatform::Macos, "lab-07"},
        {"upper-case is not windows", {{"platform", "Windows"}, {"name", "x"}}, DevicePlatform::Macos, "x"},
        {"no fields", {}, DevicePlatform::Macos, ""},
        {"exactly 60", {{"platform", "macos"}, {"name", sixty}}, DevicePlatform::Macos, sixty},
        {"61 cut to 60", {{"platform", "macos"}, {"name", sixty + "b"}}, DevicePlatform::Macos, sixty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceInfo info = deviceInfoFromReply(c.reply);
        EXPECT_EQ(info.platform, c.platform);
        EXPECT_EQ(info.label, c.label);
    }
}

TEST(DeviceInfo, CutNeverSplitsASurrogatePair) {
    const QString face = QString::fromUtf8("😀");  // two UTF-16 units
    struct Case {
        const char* name;
        QString text;
        QString cut;
    };
    // In the first case the emoji sits at units 59 and 60, so a plain cut at 60 would keep only
    // its high half. In the second it ends at unit 59, inside the limit, and stays. U+1EA1 is a
    // single BMP unit, so 70 of them are cut to 60.
    const Case cases[] = {
        {"pair straddles the limit", QString(59, 'a') + face + "z", QString(59, 'a')},
        {"pair ends at the limit", QString(58, 'a') + face + "z", QString(58, 'a') + face},
        {"pair after the limit", QString(60, 'a') + face, QString(60, 'a')},
        {"short text unchanged", "Máy " + face, "Máy " + face},
        {"Vietnamese letters are one unit", QString(70, QChar(0x1EA1)), QString(60, QChar(0x1EA1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutWithoutSplitting(c.text, kDeviceLabelMax), c.cut);
    }
}

TEST(DeviceInfo, PlatformNamesAreTheServerValues) {
    EXPECT_EQ(devicePlatformName(DevicePlatform::Windows), "WINDOWS");
    EXPECT_EQ(devicePlatformName(DevicePlatform::Macos), "MACOS");
}

// The fake answers "linux", which must come back as MACOS. Then the same command is made to fail,
// and its error text must arrive unchanged.
TEST(DeviceInfo, FetchCallsDeviceInfoAndPassesErrorsOn) {
    FakeInvoker shell;
    shell.on("device_info", [](const QJsonObject&) {
        return shell::CommandResult::success(QJsonObject{{"platform", "linux"}, {"name", "lab"}});
    });
    Capture<DeviceInfo> got;
    fetchDeviceInfo({&shell, "main"}, got.reply());
    settle(shell);
    // device_info takes no arguments, so the first recorded call carries an empty object.
    EXPECT_EQ(shell.calls()[0].args, QJsonObject());
    EXPECT_EQ(got.only().value, (DeviceInfo{DevicePlatform::Macos, "lab"}));

    shell.fail("device_info", "không được phép");
    Capture<DeviceInfo> failed;
    fetchDeviceInfo({&shell, "main"}, failed.reply());
    settle(shell);
    EXPECT_EQ(failed.only().error, "không được phép");
}

} // namespace
} // namespace vl::bridge
