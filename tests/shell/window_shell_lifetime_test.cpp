// A window and the shell it calls, built in the order the application builds them: the shell's
// state and dispatcher first, then the window with its bridge, so the window goes first. What the
// window tells the shell while it closes (it left its class, it signed out) still reaches a shell
// that is there.
#include "app/bridge/bridge.h"
#include "app/bridge/device_key.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "shell/commands/capture_broker.h"
#include "shell/commands/shell_host.h"
#include "shell/commands/testing/fake_services.h"
#include "shell/commands/testing/memory_secret_store.h"
#include "shell/commands/update_state.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vl {
namespace {

// A window in a live class: as it closes, it tells the shell it left and forgets its session.
class ClassWindow {
public:
    explicit ClassWindow(bridge::BridgeConfig config) : bridge_(std::move(config)) {}
    ~ClassWindow() {
        bridge_.updateSetInRoom(false);
        bridge_.setToken(QString());
    }
    bridge::Bridge& bridge() { return bridge_; }

private:
    bridge::Bridge bridge_;
};

class WindowShellLifetimeTest : public ::testing::Test {
protected:
    WindowShellLifetimeTest() {
        secrets->set(QStringLiteral("session-token"), QStringLiteral("tok-1"));
        shell::ShellServices services;
        services.secrets = secrets;
        services.machineNames = std::make_shared<shell::testing::FixedMachineNames>(QString(), QString());
        services.linkOpener = std::make_shared<shell::testing::RecordingLinkOpener>();
        services.updates = updates;
        services.capture = &capture;
        services.timers = &time;
        host = std::make_unique<shell::ShellHost>(std::move(services));

        bridge::BridgeConfig config;
        config.invoker = host.get();
        config.windowLabel = shell::ShellHost::mainWindowLabel();
        config.deviceKeys = &deviceKeys;
        config.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
        config.clock = &time.clock();
        window = std::make_unique<ClassWindow>(config);
    }

    // In the application's order of declaration: the window last, so it is destroyed first.
    QTemporaryDir dir;
    testing::FakeTime time;
    testing::FakeRandom random;
    shell::CaptureBroker capture{time.clock(), time, [](const QUrl&) { return true; }};
    std::shared_ptr<shell::KhoCapNhat> updates = std::make_shared<shell::KhoCapNhat>(false);
    std::shared_ptr<shell::testing::MemorySecretStore> secrets = std::make_shared<shell::testing::MemorySecretStore>();
    std::unique_ptr<shell::ShellHost> host;
    bridge::DeviceKeyStore deviceKeys{random};
    std::unique_ptr<ClassWindow> window;
};

TEST_F(WindowShellLifetimeTest, WhatAClosingWindowTellsTheShellReachesIt) {
    bool entered = false;
    window->bridge().updateSetInRoom(true, [&](const bridge::Result<bridge::Empty>& r) { entered = r.ok(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered; }, 10'000));
    ASSERT_TRUE(updates->inRoom());

    window.reset();
    EXPECT_FALSE(updates->inRoom());  // the updater may restart the application again
    // The sign-out asked while closing reaches the store; its reply goes nowhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return secrets->entries().isEmpty(); }, 10'000));
    QCoreApplication::processEvents();
}

} // namespace
} // namespace vl
