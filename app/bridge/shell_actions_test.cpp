/*
 * Tests the reply-less shell actions, the room shell mapping and the updater bridge. A FakeInvoker
 * handles commands and a bare ShellEvents carries the progress event. Command tests queue their
 * calls, then settle to deliver them before checking what the fake recorded.
 */
#include "app/bridge/shell_actions.h"

#include "app/bridge/room_shell.h"
#include "app/bridge/testing/capture.h"
#include "app/bridge/updater_bridge.h"
#include "common/testing/qt_printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

using testing::Capture;
using testing::FakeInvoker;
using testing::settle;

TEST(ShellActions, ExternalLinkCallsOpenLinkAndIgnoresErrors) {
    FakeInvoker shell;
    // A failure is set so the test shows the error is dropped without effect. The URL with a space
    // reaches the shell unchanged.
    shell.fail("open_link", "đường dẫn không hợp lệ");
    openExternalLink({&shell, "main"}, "https://example.com/a b");
    settle(shell);
    ASSERT_EQ(shell.commands(), QStringList({"open_link"}));
    EXPECT_EQ(shell.calls()[0].args, QJsonObject({{"url", "https://example.com/a b"}}));
}

TEST(ShellActions, RoomShellIsWindowsOnlyOnWindows) {
    EXPECT_EQ(roomShellFor("windows"), "windows");
    // Every name other than "windows", including the empty string, maps to "macos".
    for (const char* other : {"macos", "debian", "ubuntu", "unknown", ""}) EXPECT_EQ(roomShellFor(other), "macos");
#ifndef Q_OS_WIN
    EXPECT_EQ(roomShell(), "macos");
#endif
}

TEST(ShellActions, SurfacePickerOnlyForMacosShell) {
    FakeInvoker shell;
    // An empty std::function converts to false, so this checks that no picker exists for a Windows
    // shell.
    EXPECT_FALSE(shareSurfacePicker({&shell, "main"}, "windows"));
    const SurfacePicker pick = shareSurfacePicker({&shell, "main"}, "macos");
    ASSERT_TRUE(pick);
    // The failure is set after the picker is built; both picks still send share_surface, in call
    // order.
    shell.fail("share_surface", "kiểu chia sẻ không hợp lệ");
    pick("window");
    pick("screen");
    settle(shell);
    ASSERT_EQ(shell.count("share_surface"), 2);
    EXPECT_EQ(shell.calls()[0].args, QJsonObject({{"surface", "window"}}));
    EXPECT_EQ(shell.calls()[1].args, QJsonObject({{"surface", "screen"}}));
}

TEST(UpdaterBridge, CommandsAndTheirAnswers) {
    FakeInvoker shell;
    const QJsonObject available{{"status", "UPDATE_AVAILABLE"}, {"version", "1.2.0"}, {"forceUpdate", false}};
    // update_check gets a fixed object answer while update_install fails, so one capture holds a
    // value and the other an error.
    shell.on("update_check", [&](const QJsonObject&) { return shell::CommandResult::success(available); });
    shell.fail("update_install", "IPC hỏng");
    Capture<QJsonObject> check, install;
    Capture<Empty> inRoom;
    updateCheck({&shell, "main"}, check.reply());
    updateInstall({&shell, "main"}, install.reply());
    updateSetInRoom({&shell, "main"}, true, inRoom.reply());
    // This in-room call has no reply and must still be sent, with inRoom false.
    updateSetInRoom({&shell, "main"}, false);
    settle(shell);

    EXPECT_EQ(shell.commands(), QStringList({"update_check", "update_install", "update_set_in_room", "update_set_in_room"}));
    EXPECT_EQ(shell.calls()[2].args, QJsonObject({{"inRoom", true}}));
    EXPECT_EQ(shell.calls()[3].args, QJsonObject({{"inRoom", false}}));
    EXPECT_EQ(check.only().value, available);
    EXPECT_EQ(install.only().error, "IPC hỏng");
    EXPECT_TRUE(inRoom.only().ok());
}

TEST(UpdaterBridge, ProgressSubscriptionSeesOnlyItsEventUntilUnsubscribed) {
    shell::ShellEvents events;
    QObject context;
    std::vector<QJsonObject> seen;
    const auto unsubscribe = onUpdateProgress(&events, &context, [&](const QJsonObject& p) { seen.push_back(p); });
    const QJsonObject progress{{"phase", "downloading"}, {"downloaded", 10}, {"total", QJsonValue()}};

    // Only the first of these three events counts: the second has another name and the third has a
    // non-object payload.
    emit events.event("velinora://cap-nhat", progress);
    emit events.event("deep-link://new-url", QJsonArray{"velinora-teacher://x"});
    emit events.event("velinora://cap-nhat", QJsonValue("not an object"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], progress);

    unsubscribe();
    // The second unsubscribe must be harmless; disconnecting an already broken connection only
    // returns false.
    unsubscribe();
    emit events.event("velinora://cap-nhat", progress);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(UpdaterBridge, ProgressStopsWithTheContextAndNeedsEvents) {
    shell::ShellEvents events;
    int calls = 0;
    std::function<void()> unsubscribe;
    {
        QObject context;
        // context is destroyed at the end of this block, which drops the Qt connection, so the
        // later event reaches nothing.
        unsubscribe = onUpdateProgress(&events, &context, [&](const QJsonObject&) { ++calls; });
    }
    emit events.event("velinora://cap-nhat", QJsonObject{{"phase", "checking"}});
    EXPECT_EQ(calls, 0);
    unsubscribe();

    QObject context;
    // With no events object, the subscription is a no-op and its unsubscribe can still be called.
    const auto none = onUpdateProgress(nullptr, &context, [&](const QJsonObject&) { ++calls; });
    none();
}

} // namespace
} // namespace vl::bridge
