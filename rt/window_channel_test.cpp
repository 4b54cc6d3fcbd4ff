/*
 * Drives WindowChannel over a real RtConnection with fake sockets, time and randomness, and a
 * SessionChannel screen mounted on its client. Tests start or stop the channel, open or close fake
 * attempts by hand, and check sent frame types, client closes, attempt counts and session-lost
 * reports. Commands reach the connection within the call; only the queued loss report needs posted
 * events flushed.
 */
#include "rt/window_channel.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "rt/rt_connection.h"
#include "rt/session_channel.h"
#include "rt/testing/fake_rt_socket.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

using testing::FakeAttempt;

// A window's channel over a hand-driven socket, with a screen that mounts on it.
class WindowChannelTest : public ::testing::Test {
protected:
    WindowChannelTest() {
        // The raw connection pointer is kept before ownership moves to the channel, so tests can
        // call it directly, as the late-revocation test does.
        auto link = std::make_unique<RtConnection>(QUrl("ws://h/edu/ws"), testing::fixedSubprotocols({"velinora.rt.v1"}),
                                                   sockets, time, random);
        connection = link.get();
        channel = std::make_unique<WindowChannel>(std::move(link));
        channel->setSessionLost([this](const QString& reason) { lost << reason; });
        screen = std::make_unique<SessionChannel>(channel->client(), time, random);
    }

    // Lets queued reports arrive.
    QStringList lostNow() {
        // Session-lost is posted as a queued call, so it lands only once the posted events are
        // delivered.
        QCoreApplication::sendPostedEvents();
        return lost;
    }
    FakeAttempt& enterAndOpen() {
        // Entering a session while started makes the connection attempt; the resync handler counts
        // resyncs for the drop test.
        screen->enter("s1", {.resync = [this] { ++resyncs; }}, false);
        EXPECT_GT(sockets.count(), 0);
        sockets.last().open();
        return sockets.last();
    }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    testing::FakeRtSockets sockets;
    RtConnection* connection = nullptr;
    std::unique_ptr<WindowChannel> channel;
    std::unique_ptr<SessionChannel> screen;
    QStringList lost;
    int resyncs = 0;
};

TEST_F(WindowChannelTest, ConnectsOnlyWhileSignedInAndAScreenUsesIt) {
    channel->start();
    // Started alone opens nothing: a connection needs both sign-in and a watched session.
    EXPECT_EQ(sockets.count(), 0); // no screen, no connection
    channel->stop();

    screen->enter("s1", {}, false);
    EXPECT_EQ(sockets.count(), 0); // signed out: the screen waits
    channel->start();
    ASSERT_EQ(sockets.count(), 1);
    FakeAttempt& first = sockets.last();
    first.open();
    EXPECT_EQ(first.sentTypes(), QStringList{"watch"});

    channel->stop();
    EXPECT_EQ(first.sentTypes(), (QStringList{"watch", "bye"}));
    ASSERT_TRUE(first.closedByClient);
    EXPECT_EQ(*first.closedByClient, std::make_pair(1000, QString("bye")));
    EXPECT_FALSE(channel->client().online());
    // A minute passes with no new attempt: a stopped channel does not reconnect on a timer.
    time.advance(60'000);
    EXPECT_EQ(sockets.count(), 1);

    // Signed in again: the screen still mounted reconnects and watches its session.
    channel->start();
    ASSERT_EQ(sockets.count(), 2);
    sockets.last().open();
    EXPECT_EQ(sockets.last().sentTypes(), QStringList{"watch"});
}

TEST_F(WindowChannelTest, ARevokedSessionIsReportedOnceAndTheChannelStaysDown) {
    struct Case {
        const char* name;
        std::function<void(FakeAttempt&)> revoke;
        QString reason;
    };
    const Case cases[] = {
        {"close 4401 with a revoked reason", [](FakeAttempt& a) { a.close(4401, "SESSION_REVOKED:password_reset"); },
         "PASSWORD_RESET"},
        {"close 4401, expired", [](FakeAttempt& a) { a.close(4401, "SESSION_EXPIRED"); }, "EXPIRED"},
        {"close 4401 without a text", [](FakeAttempt& a) { a.close(4401); }, "EXPIRED"},
        {"session.revoked notice", [](FakeAttempt& a) { a.receive(QJsonObject{{"type", "session.revoked"}, {"reason", "locked"}}); },
         "LOCKED"},
        {"signed out elsewhere", [](FakeAttempt& a) { a.receive(QJsonObject{{"type", "session.revoked"}, {"reason", "logout"}}); },
         "EXPIRED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lost.clear();
        // Each case leaves the screen first, so enterAndOpen re-enters s1 and makes a fresh
        // attempt after the previous case ended stopped.
        screen->leave();
        channel->start();
        FakeAttempt& a = enterAndOpen();
        c.revoke(a);
        EXPECT_EQ(lostNow(), QStringList{c.reason});
        EXPECT_FALSE(channel->started());

        // Nothing brings it back before the next start: no back-off, no network return, no screen.
        const int attempts = sockets.count();
        time.advance(60'000);
        // Toggling the network off and on, and a second screen entering s2, are the other ways a
        // connection could restart; none may create an attempt.
        channel->client().setNetworkAvailable(false);
        channel->client().setNetworkAvailable(true);
        SessionChannel other(channel->client(), time, random);
        other.enter("s2", {}, true);
        EXPECT_EQ(sockets.count(), attempts);
        EXPECT_TRUE(connection->state().stopped);
        EXPECT_EQ(lostNow(), QStringList{c.reason});
    }
}

TEST_F(WindowChannelTest, ALateSecondRevocationIsNotReportedAgain) {
    channel->start();
    enterAndOpen().close(4401, "SESSION_REVOKED:locked");
    // A start that was already on its way reaches the connection and is refused the same way.
    connection->start();
    sockets.last().open();
    sockets.last().close(4401, "SESSION_EXPIRED");
    EXPECT_EQ(lostNow(), QStringList{"LOCKED"});

    // A new sign-in reports a new loss.
    channel->start();
    sockets.last().open();
    sockets.last().receive(QJsonObject{{"type", "session.revoked"}, {"reason", "password_reset"}});
    // The new start bumps the generation and sets started_, so this loss is delivered.
    EXPECT_EQ(lostNow(), (QStringList{"LOCKED", "PASSWORD_RESET"}));
}

TEST_F(WindowChannelTest, ADropReconnectsRewatchesAndResyncs) {
    channel->start();
    FakeAttempt& first = enterAndOpen();
    // A zero draw gives the back-off that advance(0) already reaches, so the reconnection attempt
    // appears at once.
    random.pushUniform(0.0); // back-off
    first.close(1011, "server restart");
    time.advance(0);
    ASSERT_EQ(sockets.count(), 2);
    // The second zero places the resync so that the next advance(0) runs it.
    random.pushUniform(0.0); // resync spread
    sockets.last().open();
    EXPECT_EQ(sockets.last().sentTypes(), QStringList{"watch"});
    time.advance(0);
    EXPECT_EQ(resyncs, 1);
    // A close with 1011 is not a revocation: no loss report, and the channel stays started.
    EXPECT_TRUE(lostNow().isEmpty());
    EXPECT_TRUE(channel->started());
}

TEST_F(WindowChannelTest, ShutdownSaysByeClosesAndNeverStartsAgain) {
    channel->start();
    FakeAttempt& a = enterAndOpen();
    channel->shutdown();
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "bye"}));
    ASSERT_TRUE(a.closedByClient);
    EXPECT_EQ(*a.closedByClient, std::make_pair(1000, QString("bye")));
    EXPECT_FALSE(channel->client().online());

    // After shutdown every way back fails: start is refused, and re-entering a session and a
    // minute of time make no attempt.
    channel->start();
    screen->leave();
    screen->enter("s1", {}, false);
    time.advance(60'000);
    EXPECT_EQ(sockets.count(), 1);
    EXPECT_TRUE(channel->isShutDown());
    EXPECT_FALSE(channel->started());
}

} // namespace
} // namespace vl::rt
