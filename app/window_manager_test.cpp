// Secondary windows: one per label, each with its own session and its shell calls under its own
// label, granted a few commands when opened and released when closed.
#include "app/window_manager.h"

#include "app/bridge/testing/fake_invoker.h"
#include "app/frame/router.h"
#include "app/screen_table.h"
#include "app/window_session.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// The static QML plugins are imported so the windows can load the real screens inside this test
// binary.
Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velinora_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_DayPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_AppPlugin)

namespace vl {
namespace {

// Fakes the shell: every grant succeeds and is recorded by label, each closed label is appended in
// order, and the fake invoker logs each bridge call with its window label.
class WindowManagerTest : public ::testing::Test {
protected:
    bridge::BridgeConfig config() {
        bridge::BridgeConfig c;
        c.invoker = &shell;
        c.windowLabel = QStringLiteral("main");
        // Each test gets its own temporary settings file.
        c.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
        c.graphqlUrl = QStringLiteral("http://127.0.0.1:9/edu/graphql");
        return c;
    }
    WindowShell windowShell() {
        WindowShell s;
        s.grant = [this](const QString& label, const QStringList& permissions) {
            granted[label] = permissions;
            return true;
        };
        s.closed = [this](const QString& label) { closed << label; };
        return s;
    }

    QTemporaryDir dir;
    bridge::testing::FakeInvoker shell;
    QHash<QString, QStringList> granted;
    QStringList closed;
};

TEST_F(WindowManagerTest, ASecondaryWindowPerLabelWithItsOwnSessionAndPermissions) {
    WindowManager windows(config(), clientScreens(), windowShell());
    ASSERT_TRUE(windows.openMain(QStringLiteral("/dev/ui")));

    // Through the main window's bridge, as a screen opens it.
    windows.main()->bridge()->openAppWindow(QStringLiteral("/class/s%201/groups"), QStringLiteral("groups-s 1"),
                                            QStringLiteral("Nhóm của môn — Velinora"));
    // The label was passed with a space; the window is expected under the label with a hyphen
    // instead.
    AppWindow* groups = windows.secondary(QStringLiteral("groups-s-1"));
    ASSERT_NE(groups, nullptr) << "the label is made safe";
    EXPECT_EQ(granted.value(QStringLiteral("groups-s-1")), secondaryWindowPermissions());
    EXPECT_NE(groups->session(), windows.main()->session());
    EXPECT_EQ(groups->router()->path(), QStringLiteral("/class/s%201/groups"));
    EXPECT_EQ(groups->window()->title(), QStringLiteral("Nhóm của môn — Velinora"));
    EXPECT_EQ(groups->window()->size(), QSize(1100, 760));
    // Events are processed before the call log is read, so calls made from queued work are counted
    // too.
    QCoreApplication::processEvents();
    bool groupsCalled = false;
    for (const auto& call : shell.calls()) groupsCalled |= call.window == QLatin1String("groups-s-1");
    EXPECT_TRUE(groupsCalled) << "the window's shell calls go out under its own label";

    // A second call focuses the open window instead of making another.
    windows.main()->bridge()->openAppWindow(QStringLiteral("/class/s%201/groups"), QStringLiteral("groups-s 1"),
                                            QStringLiteral("Nhóm của môn — Velinora"));
    EXPECT_EQ(windows.secondaryCount(), 1);
    // Calling create() directly with the open label, or with the main window's label, is refused
    // with the same message.
    EXPECT_EQ(windows.create({QStringLiteral("groups-s-1"), QStringLiteral("/")}), QStringLiteral("the label is taken"));
    EXPECT_EQ(windows.create({QStringLiteral("main"), QStringLiteral("/")}), QStringLiteral("the label is taken"));

    // Closing it gives its permissions back, once.
    groups->window()->close();
    // closeSecondary() runs through a queued call, so the window is only removed once events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.secondaryCount(), 0);
    // A single entry shows the shell heard of the close exactly once.
    EXPECT_EQ(closed, QStringList{QStringLiteral("groups-s-1")});
    // Closing a secondary leaves the main window in place.
    EXPECT_NE(windows.main(), nullptr);
}

TEST_F(WindowManagerTest, RefusedPermissionsOpenNoWindow) {
    WindowShell refusing = windowShell();
    // Only the grant hook is swapped; the closed hook still records.
    refusing.grant = [](const QString&, const QStringList&) { return false; };
    WindowManager windows(config(), clientScreens(), std::move(refusing));
    ASSERT_TRUE(windows.openMain(QStringLiteral("/dev/ui")));
    // A refused grant yields a non-null error string; create() returns before any window is built,
    // so nothing is filed and the closed hook is never called.
    EXPECT_FALSE(windows.create({QStringLiteral("groups-x"), QStringLiteral("/class/x/groups")}).isNull());
    EXPECT_EQ(windows.secondaryCount(), 0);
}

} // namespace
} // namespace vl
