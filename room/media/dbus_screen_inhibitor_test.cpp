// The wake lock over a real D-Bus session bus. Run through dbus-run-session (ctest does), which
// gives the test a private bus: the test plays the desktop's screen saver on it, or leaves it out.
#include "room/media/dbus_screen_inhibitor.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/qt_printers.h"
#include "room/media/wake_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using vl::bridge::testing::LogCapture;
using vl::room::DBusScreenInhibitor;
using vl::room::InhibitResult;
using vl::room::WakeLock;

// Registering this name is what makes a screen saver present; the first test needs it absent.
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");

// The desktop's screen saver, as far as inhibitions go.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Every call the saver received, in order, so the tests can check both which methods arrived
    // and their arguments.
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1 (%2)").arg(application, reason);
        // A fixed cookie lets the tests check that UnInhibit is sent the same value Inhibit
        // returned.
        return 4242;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class WakeLockBusTest : public ::testing::Test {
protected:
    // Failing here gives a direct message, instead of timeouts in every test that waits for a
    // reply.
    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run this test through dbus-run-session (ctest does)";
    }
};

TEST_F(WakeLockBusTest, AMissingScreenSaverIsAnErrorLoggedOnce) {
    // Guards the premise: if the fake service were still registered, the expected ServiceUnknown
    // error could not happen.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value());
    LogCapture log;
    DBusScreenInhibitor inhibitor;
    std::optional<InhibitResult> result;
    inhibitor.inhibit("Velinora", "test", [&](const InhibitResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(result->cookie);
    EXPECT_TRUE(result->error.contains("ServiceUnknown")) << result->error.toStdString();

    WakeLock lock(inhibitor);
    lock.setHeld(true);
    // Lines containing "cannot" are taken as the lock's failure log, and exactly one is expected
    // across the first attempt and the retry.
    auto failures = [&] { return log.lines().filter("cannot"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures().size() == 1; }, 5000));
    // windowShown makes the held lock try again, and the second failure must not be logged again.
    lock.windowShown();
    QString second;
    // This call goes out on the same connection after the retry, and the test waits for it as the
    // point by which the retry has answered.
    inhibitor.inhibit("Velinora", "test", [&](const InhibitResult& r) { second = r.error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second.isEmpty(); }, 5000)); // the lock's retry answered first
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(failures().size(), 1) << log.text().toStdString();
}

TEST_F(WakeLockBusTest, HeldAndGivenBackThroughTheScreenSaver) {
    // A second, named connection plays the desktop, so the service lives on a different connection
    // from the inhibitor's session bus.
    QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-desktop");
    ASSERT_TRUE(desktop.isConnected());
    FakeScreenSaver saver;
    ASSERT_TRUE(desktop.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(kService));

    DBusScreenInhibitor inhibitor;
    {
        WakeLock lock(inhibitor);
        lock.setHeld(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lock.held(); }, 5000));
        ASSERT_EQ(saver.calls.size(), 1);
        EXPECT_TRUE(saver.calls[0].startsWith("Inhibit Velinora")) << saver.calls[0].toStdString();
        lock.setHeld(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }, 5000));
        EXPECT_EQ(saver.calls[1], "UnInhibit 4242");

        // Held again when the scope ends, so the destructor must release this second inhibition,
        // making four calls in all.
        lock.setHeld(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lock.held(); }, 5000));
    }
    // Destroying a held lock gives it back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 4; }, 5000));
    EXPECT_EQ(saver.calls[3], "UnInhibit 4242");

    // Unregistering and disconnecting removes the service again, since the test about a missing
    // screen saver needs it absent from the bus.
    desktop.unregisterService(kService);
    desktop.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus("fake-desktop");
}

TEST_F(WakeLockBusTest, WithoutABusEveryCallFailsAtOnce) {
    // A connection looked up by a name that was never opened is not connected, which takes the
    // early-failure path.
    DBusScreenInhibitor inhibitor{QDBusConnection(QStringLiteral("no-such-connection"))};
    std::optional<InhibitResult> result;
    inhibitor.inhibit("Velinora", "test", [&](const InhibitResult& r) { result = r; });
    // Checked without waiting, because the callback ran from inside inhibit.
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->cookie);
    EXPECT_TRUE(result->error.startsWith("no D-Bus session bus")) << result->error.toStdString();
    QString error;
    inhibitor.uninhibit(1, [&](const QString& e) { error = e; });
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

#include "dbus_screen_inhibitor_test.moc"
