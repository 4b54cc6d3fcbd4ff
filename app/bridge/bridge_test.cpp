/*
 * Tests the Bridge against a fake shell invoker that records calls and keeps secrets in a map. It
 * checks that calls carry the window label and that subprotocol lists follow the stored token or
 * store error. It also checks that windows share a device key, that addresses and shell kind come
 * from the config, that the school memory uses the given clock and file, and that update progress
 * stops with the bridge. The fixture's fakes are shared by every bridge a test creates.
 */
#include "app/bridge/bridge.h"

#include "app/bridge/testing/capture.h"
#include "app/bridge/testing/log_capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

using testing::Capture;
using testing::FakeInvoker;
using testing::settle;

class BridgeTest : public ::testing::Test {
protected:
    // Wires a config to the fixture's fakes and fixed addresses; only the window label differs
    // between bridges.
    BridgeConfig config(const QString& window) {
        BridgeConfig c;
        c.invoker = &shell;
        c.windowLabel = window;
        c.deviceKeys = &deviceKeys;
        c.settingsPath = dir.filePath("settings.ini");
        c.clock = &clock;
        c.events = &events;
        c.graphqlUrl = "https://api.velinora.test/ostrel-conf-bff-school/graphql";
        c.publicDomain = "velinora.test";
        c.roomShell = "macos";
        return c;
    }

    QTemporaryDir dir;
    FakeInvoker shell;
    vl::testing::FakeRandom random;
    vl::testing::FakeClock clock;
    shell::ShellEvents events;
    // Declared after random, which it uses, so random is constructed first.
    DeviceKeyStore deviceKeys{random};
};

TEST_F(BridgeTest, CallsGoOutUnderTheWindowsLabel) {
    Bridge bridge(config("groups-a"));
    bridge.getToken([](const auto&) {});
    bridge.deviceInfo([](const auto&) {});
    bridge.openExternalLink("https://example.com");
    bridge.updateSetInRoom(true);
    settle(shell);
    for (const auto& call : shell.calls()) EXPECT_EQ(call.window, "groups-a") << call.command.toStdString();
    // Each bridge call maps to exactly one shell command, in the order the calls were made.
    EXPECT_EQ(shell.commands(), QStringList({"secret_get", "device_info", "open_link", "update_set_in_room"}));
}

TEST_F(BridgeTest, SubprotocolListsFollowTheStoredToken) {
    Bridge bridge(config("main"));
    struct Case {
        const char* name;
        std::optional<QString> token;
        QString storeError;
        QStringList rt;
        QStringList collab;
        bool ok;
    };
    const Case cases[] = {
        {"token", "tok", {}, {"bearer.tok", "velinora.rt.v1"}, {"bearer.tok", "velinora.collab.v1"}, true},
        {"no token", std::nullopt, {}, {"velinora.rt.v1"}, {"velinora.collab.v1"}, true},
        {"token unfit for a subprotocol", "a b", {}, {}, {}, false},
        {"store error", std::nullopt, "kho bị khoá", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the fake's secrets and command behaviour for each case, so earlier cases cannot
        // leak into later ones.
        shell.secrets.clear();
        if (c.token) shell.secrets.insert("session-token", *c.token);
        if (!c.storeError.isNull()) {
            shell.fail("secret_get", c.storeError);
        } else {
            shell.on("secret_get", {});
        }
        Capture<QStringList> rt, collab;
        testing::LogCapture log;
        bridge.rtSubprotocols(rt.reply());
        bridge.collabSubprotocols(collab.reply());
        settle(shell);
        // Each list reads the token on its own, so a store error or an unusable token fails both
        // lists the same way.
        EXPECT_EQ(rt.only().ok(), c.ok);
        EXPECT_EQ(collab.only().ok(), c.ok);
        EXPECT_EQ(rt.only().value, c.rt);
        EXPECT_EQ(collab.only().value, c.collab);
        if (!c.storeError.isNull()) {
            EXPECT_EQ(rt.only().error, c.storeError);
        }
        if (c.token) {
            // The token must never appear in the log, even when it is rejected.
            EXPECT_FALSE(log.text().contains(*c.token));
        }
    }
}

TEST_F(BridgeTest, WindowsShareOneDeviceKey) {
    Bridge main(config("main")), groups(config("groups-a"));
    Capture<QString> a, b;
    main.getDeviceKey(a.reply());
    groups.getDeviceKey(b.reply());
    settle(shell);
    // Two windows asking for the key cause only one secret_set: the shared store creates the key
    // once and both receive the same value.
    EXPECT_EQ(shell.count("secret_set"), 1);
    EXPECT_EQ(a.only().value, b.only().value);
    EXPECT_EQ(a.only().value.size(), 43);
}

TEST_F(BridgeTest, OwnDeviceKeyStoreWhenNoneIsGiven) {
    BridgeConfig c = config("main");
    c.deviceKeys = nullptr;
    c.random = &random;
    Bridge bridge(c);
    Capture<QString> key;
    bridge.getDeviceKey(key.reply());
    settle(shell);
    // With its own store, the bridge hands back the same key the fake shell saved under
    // "device-key".
    EXPECT_EQ(shell.secrets.value("device-key"), key.only().value);
}

TEST_F(BridgeTest, AddressesAndShellKind) {
    Bridge bridge(config("main"));
    EXPECT_EQ(bridge.bffAssetUrl("/edu/school-logo/a?v=1"), "https://api.velinora.test/edu/school-logo/a?v=1");
    EXPECT_EQ(bridge.schoolWebAddress("thpt-a"), "thpt-a.velinora.test");
    EXPECT_TRUE(bridge.replaceSessionHeaders().isEmpty());
    EXPECT_EQ(bridge.roomShell(), "macos");
    EXPECT_TRUE(bridge.shareSurfacePicker());

    BridgeConfig windows = config("main");
    windows.roomShell = "windows";
    // The screen-share surface picker is present for the "macos" room shell and absent for
    // "windows".
    EXPECT_FALSE(Bridge(windows).shareSurfacePicker());
}

TEST_F(BridgeTest, SchoolMemoryUsesTheClockAndFile) {
    Bridge bridge(config("main"));
    bridge.memory().rememberSignedOut("LOCKED");
    clock.advance(599'000);
    EXPECT_EQ(bridge.memory().rememberedSignedOut(), std::optional<QString>("LOCKED"));
    // The memory's settings path is the INI file given in the config.
    EXPECT_EQ(bridge.memory().settingsPath(), dir.filePath("settings.ini"));
}

TEST_F(BridgeTest, UpdateProgressEndsWithTheBridge) {
    int calls = 0;
    {
        Bridge bridge(config("main"));
        bridge.onUpdateProgress([&](const QJsonObject&) { ++calls; });
        // While the bridge lives, the update event reaches the handler; after its scope ends the
        // same event must not, so calls stays at 1.
        emit events.event("velinora://cap-nhat", QJsonObject{{"phase", "checking"}});
    }
    emit events.event("velinora://cap-nhat", QJsonObject{{"phase", "checking"}});
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgeTest, WindowWithoutFactoryIsLogged) {
    Bridge bridge(config("main"));
    testing::LogCapture log;
    bridge.openAppWindow("/class/a/groups", "groups-a b", "t");
    ASSERT_EQ(log.lines().size(), 1);
    // The raw label "groups-a b" appears sanitised as "groups-a-b" in the logged message.
    EXPECT_TRUE(log.lines()[0].startsWith("[shell] không mở được cửa sổ groups-a-b"));
}

} // namespace
} // namespace vl::bridge
