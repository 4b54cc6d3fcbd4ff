/*
 * Drives RtConnection through a fake socket factory, a fake clock and a fake random source, then
 * checks what it sends, what it reports and when it reconnects. The fixture records every reported
 * event into vectors and answers subprotocol requests from a member that tests may reassign. Each
 * test drives the latest fake attempt by hand: it opens it, closes it with a code or feeds it
 * frames. Timers fire only when a test advances the fake time, and each back-off wait uses a value
 * the test pushed beforehand, so every wait is exact. The last test calls the kernel functions
 * directly on a bare RtState to show that events tagged with an old socket id change nothing.
 */
#include "rt/rt_connection.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "rt/testing/fake_rt_socket.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

using testing::FakeAttempt;

class RtConnectionTest : public ::testing::Test {
protected:
    // Each callback only records what it gets, so a test can assert the whole sequence of reports,
    // for example onlines {true, false} after an open followed by stop().
    void SetUp() override {
        RtLinkEvents events;
        events.message = [this](const RtMessage& m) { messages.push_back(m); };
        events.online = [this](bool online) { onlines.push_back(online); };
        events.bus = [this](BusHealth h) { buses.push_back(h); };
        events.revoked = [this](const QString& reason) { revoked << reason; };
        connection.setEvents(std::move(events));
    }

    // The subprotocol lambda answers at once, so start() has already created an attempt when
    // sockets.last() is read; the returned reference is owned by the fake factory.
    FakeAttempt& startAndOpen() {
        connection.start();
        sockets.last().open();
        return sockets.last();
    }

    QStringList deliveredTypes() const {
        QStringList types;
        for (const RtMessage& m : messages) types << m.type;
        return types;
    }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    testing::FakeRtSockets sockets;
    // The lambda below reads this on every attempt, so reassigning it affects only later attempts;
    // std::nullopt makes the connection open no socket for that attempt.
    std::optional<QStringList> protocols = QStringList{"bearer.tok1", "velinora.rt.v1"};
    int subprotocolRequests = 0;
    // Declared after time, random, sockets and protocols because members are constructed in
    // declaration order and the connection is handed references to them.
    RtConnection connection{QUrl("ws://127.0.0.1:58081/edu/ws"),
                            [this](SubprotocolAnswer answer) {
                                ++subprotocolRequests;
                                answer(protocols);
                            },
                            sockets, time, random};
    std::vector<RtMessage> messages;
    std::vector<bool> onlines;
    std::vector<BusHealth> buses;
    QStringList revoked;
};

// Sessions watched before start() are sent on open, one watch frame per session, after the socket
// was created with the fixture's subprotocol list.
TEST_F(RtConnectionTest, OpensWithTheSubprotocolsAndWatchesEverySession) {
    connection.watch("s1");
    connection.watch("s2");
    FakeAttempt& a = startAndOpen();
    EXPECT_EQ(a.url, QUrl("ws://127.0.0.1:58081/edu/ws"));
    EXPECT_EQ(a.subprotocols, (QStringList{"bearer.tok1", "velinora.rt.v1"}));
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "watch"}));
    EXPECT_EQ(onlines, std::vector<bool>{true});
    EXPECT_TRUE(connection.state().open);
}

// Attempt n ≥ 2 waits b/2 + r·b/2 with b = min(8000, 1000·2^(n−1)), and attempt 1 waits r·1000.
// For example, attempt 3 with r = 0.999 has b = 4000, so 2000 + 1998 = 3998. Attempt 5 with r =
// 0.9999 gives 4000 + 3999.6, which the expected 7999 shows is rounded down.
TEST_F(RtConnectionTest, BackOffWindowsOfEachAttempt) {
    struct Case {
        int attempt;
        double r;
        qint64 waitMs;
    };
    // Every attempt fails before it opens; each row is the next attempt.
    const Case cases[] = {{1, 0.999, 999}, {2, 0.0, 1000},    {3, 0.999, 3998}, {4, 0.0, 4000},
                          {5, 0.9999, 7999}, {6, 0.25, 5000}, {7, 0.75, 7000},  {8, 0.5, 6000},
                          {9, 0.0, 4000},  {10, 0.125, 4500}};
    connection.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempt);
        // The draw is pushed before the close because the close is what computes the next wait.
        random.pushUniform(c.r);
        sockets.last().close(1006);
        EXPECT_EQ(connection.state().attempt, c.attempt);
        EXPECT_EQ(time.msToNextTimer(), c.waitMs);
        const int before = sockets.count();
        // One millisecond short of the wait there is still no new attempt; the final millisecond
        // creates exactly one.
        time.advance(c.waitMs - 1);
        EXPECT_EQ(sockets.count(), before);
        time.advance(1);
        ASSERT_EQ(sockets.count(), before + 1);
    }
}

// Three failures before any open bring the counter to 3; a successful open clears it, so the next
// close counts as attempt 1 and waits 0.5·1000 = 500 ms.
TEST_F(RtConnectionTest, OpeningResetsTheAttemptCounter) {
    connection.start();
    for (int i = 0; i < 3; ++i) {
        random.pushUniform(0.0);
        sockets.last().close(1006);
        time.advance(time.msToNextTimer());
    }
    EXPECT_EQ(connection.state().attempt, 3);
    sockets.last().open();
    EXPECT_EQ(connection.state().attempt, 0);
    random.pushUniform(0.5);
    sockets.last().close(1011, "server restart");
    EXPECT_EQ(connection.state().attempt, 1);
    EXPECT_EQ(time.msToNextTimer(), 500);
}

TEST_F(RtConnectionTest, AsksForTheSubprotocolsBeforeEveryAttempt) {
    connection.start();
    EXPECT_EQ(subprotocolRequests, 1);
    protocols = QStringList{"bearer.tok2", "velinora.rt.v1"};
    random.pushUniform(0.0);
    sockets.last().close(1006);
    // With r = 0 the first retry waits 0 ms, so advance(0) fires it; the second attempt asks for
    // subprotocols again and uses the new token.
    time.advance(0);
    EXPECT_EQ(subprotocolRequests, 2);
    EXPECT_EQ(sockets.last().subprotocols, (QStringList{"bearer.tok2", "velinora.rt.v1"}));
}

// Without an answer no socket is made, but the attempt still counts and backs off by r·1000 = 500
// ms, like a failed connection.
TEST_F(RtConnectionTest, NoUsableTokenOpensNothingAndRetries) {
    protocols = std::nullopt;
    random.pushUniform(0.5);
    connection.start();
    EXPECT_EQ(sockets.count(), 0);
    EXPECT_EQ(connection.state().attempt, 1);
    EXPECT_EQ(time.msToNextTimer(), 500);
    protocols = QStringList{"velinora.rt.v1"};
    time.advance(500);
    ASSERT_EQ(sockets.count(), 1);
    EXPECT_EQ(sockets.last().subprotocols, QStringList{"velinora.rt.v1"});
}

// A factory that returns no socket counts as a failed attempt and leaves the connection not
// dialling, waiting on the retry timer.
TEST_F(RtConnectionTest, AFailureToCreateTheSocketRetries) {
    sockets.failCreate = true;
    random.pushUniform(0.0);
    connection.start();
    EXPECT_EQ(connection.state().attempt, 1);
    EXPECT_FALSE(connection.state().dialling);
    sockets.failCreate = false;
    time.advance(0);
    EXPECT_EQ(sockets.count(), 1);
}

TEST_F(RtConnectionTest, AnAttemptWithoutAnswerIsAbandonedAfterTheDialTimeout) {
    connection.start();
    random.pushUniform(0.0);
    // An attempt never opened within kDialTimeoutMs is closed on the client side and counted as
    // failed; with r = 0 its retry is due at once.
    time.advance(kDialTimeoutMs);
    EXPECT_EQ(connection.state().attempt, 1);
    EXPECT_FALSE(sockets.attempts()[0]->alive);
    time.advance(0);
    EXPECT_EQ(sockets.count(), 2);
}

TEST_F(RtConnectionTest, PingsEvery25SecondsOrdinarilyAndEvery2SecondsForTheHost) {
    struct Case {
        qint64 periodMs;
        qint64 windowMs;
        int pings;
    };
    // At 25 s, a 50 s window holds pings at 25 and 50 s, and 24 999 ms holds none. At 2 s, watch
    // triggers one immediate ping and 10 s adds five more.
    const Case cases[] = {{kPingMs, 50'000, 2}, {kPingMs, 24'999, 0}, {kHostPingMs, 10'000, 1 + 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodMs);
        // A separate connection shares the fixture's fakes; it is stopped at the end of each case
        // so its timers cannot add pings to the next case.
        RtConnection conn(QUrl("ws://h/edu/ws"), testing::fixedSubprotocols({"velinora.rt.v1"}), sockets, time, random);
        conn.setPingMs(c.periodMs);
        conn.watch("s1");
        conn.start();
        FakeAttempt& a = sockets.last();
        a.open();
        time.advance(c.windowMs);
        EXPECT_EQ(a.sentTypes().count("ping"), c.pings);
        conn.stop();
    }
}

// At the host period every watch frame is followed at once by a ping. The 2 s advance then adds
// one scheduled ping, for three in all.
TEST_F(RtConnectionTest, HostSendsPingRightAfterEveryWatch) {
    connection.setPingMs(kHostPingMs);
    connection.watch("s1");
    FakeAttempt& a = startAndOpen();
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "ping"}));
    connection.watch("s2");
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "ping", "watch", "ping"}));
    time.advance(2'000);
    EXPECT_EQ(a.sentTypes().count("ping"), 3);
}

// After 20 s at the ordinary period no ping has gone out yet. Switching to the host period pings
// at once, and 4 s then adds two more. Switching back restarts a full 25 s wait from that moment.
TEST_F(RtConnectionTest, ChangingThePeriodWhileConnectedRestartsThePing) {
    FakeAttempt& a = startAndOpen();
    time.advance(20'000);
    connection.setPingMs(kHostPingMs);
    EXPECT_EQ(a.sentTypes(), QStringList{"ping"}); // the host cadence pings at once
    time.advance(4'000);
    EXPECT_EQ(a.sentTypes().count("ping"), 3);
    connection.setPingMs(kPingMs);
    time.advance(24'999);
    EXPECT_EQ(a.sentTypes().count("ping"), 3);
    time.advance(1);
    EXPECT_EQ(a.sentTypes().count("ping"), 4);
}

// Versions below a session's highest one are dropped, and that floor is kept across the reconnect,
// so 7 after 9 never arrives.
TEST_F(RtConnectionTest, VersionFloorsSurviveAReconnectAndResetAfterUnwatch) {
    connection.watch("s1");
    FakeAttempt& first = startAndOpen();
    first.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 9}});
    random.pushUniform(0.0);
    first.close(1006);
    time.advance(0);
    FakeAttempt& second = sockets.last();
    second.open();
    EXPECT_EQ(second.sentTypes(), QStringList{"watch"});
    second.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 7}});
    // The board UI notice at version 1000 is delivered, and roster.changed at 10 is still
    // delivered after it. The roster check is therefore not against 1000.
    second.receive(QJsonObject{{"type", "class.board_ui.changed"}, {"session_id", "s1"}, {"version", 1000}});
    second.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 10}});
    // Unwatching the last watcher sends unwatch and clears the floor, so version 1 is delivered
    // after the new watch.
    connection.unwatch("s1");
    connection.watch("s1");
    second.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 1}});
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].version, 9.0);
    EXPECT_EQ(messages[1].type, "class.board_ui.changed");
    EXPECT_EQ(messages[2].version, 10.0);
    EXPECT_EQ(messages[3].version, 1.0);
    EXPECT_EQ(second.sentTypes(), (QStringList{"watch", "unwatch", "watch"}));
}

// Two watchers of s1 share one watch frame. Only the second unwatch sends anything, and until then
// the floor of 5 still drops version 4.
TEST_F(RtConnectionTest, UnwatchIsCountedPerSession) {
    connection.watch("s1");
    connection.watch("s1");
    FakeAttempt& a = startAndOpen();
    EXPECT_EQ(a.sentTypes(), QStringList{"watch"});
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 5}});
    connection.unwatch("s1");
    EXPECT_EQ(a.sentTypes(), QStringList{"watch"});
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}, {"version", 4}});
    EXPECT_EQ(messages.size(), 1u); // still watched by the other screen: the floor stays
    connection.unwatch("s1");
    connection.unwatch("s1"); // one too many: nothing
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "unwatch"}));
}

TEST_F(RtConnectionTest, Close4401StopsForGoodWithTheReason) {
    struct Case {
        QString closeText;
        QString reason;
    };
    // The revoke reason is taken from the close text: the part after "SESSION_REVOKED:"
    // upper-cased, the text itself otherwise, and UNAUTHENTICATED when it is empty.
    const Case cases[] = {{"SESSION_REVOKED:password_reset", "PASSWORD_RESET"},
                          {"SESSION_EXPIRED", "SESSION_EXPIRED"},
                          {"", "UNAUTHENTICATED"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeText.toStdString());
        revoked.clear();
        const int before = sockets.count();
        // Each iteration calls start() again on the connection the previous close stopped, so a
        // stop from 4401 does not prevent an explicit restart.
        startAndOpen().close(kCloseSessionInvalid, c.closeText);
        EXPECT_EQ(revoked, QStringList{c.reason});
        EXPECT_TRUE(connection.state().stopped);
        EXPECT_EQ(time.activeTimers(), 0);
        time.advance(60'000);
        EXPECT_EQ(sockets.count(), before + 1);
        // Neither waiting nor a network-back signal restarts a connection stopped by 4401.
        connection.networkOnline();
        EXPECT_EQ(sockets.count(), before + 1);
    }
}

TEST_F(RtConnectionTest, SessionRevokedNoticeStopsAndClosesWithBye) {
    FakeAttempt& a = startAndOpen();
    // The notice's reason is upper-cased and reported as a revocation, not delivered as a message;
    // the client then closes with 1000 "bye" and reports offline.
    a.receive(QJsonObject{{"type", "session.revoked"}, {"reason", "locked"}});
    EXPECT_EQ(revoked, QStringList{"LOCKED"});
    ASSERT_TRUE(a.closedByClient);
    EXPECT_EQ(*a.closedByClient, std::make_pair(1000, QString("bye")));
    EXPECT_EQ(onlines, (std::vector<bool>{true, false}));
    EXPECT_TRUE(messages.empty());
    time.advance(60'000);
    EXPECT_EQ(sockets.count(), 1);
}

// Hiding sends a bye frame before the 1000 close and stops the connection. Showing starts a new
// attempt at once, which re-sends the watches it still holds.
TEST_F(RtConnectionTest, PageHiddenSendsByeThenClosesAndShowingRestarts) {
    connection.watch("s1");
    FakeAttempt& a = startAndOpen();
    connection.pageHidden();
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "bye"}));
    ASSERT_TRUE(a.closedByClient);
    EXPECT_EQ(*a.closedByClient, std::make_pair(1000, QString("bye")));
    EXPECT_TRUE(connection.state().stopped);
    connection.pageShown();
    ASSERT_EQ(sockets.count(), 2);
    sockets.last().open();
    EXPECT_EQ(sockets.last().sentTypes(), QStringList{"watch"});
}

// Draws of 0.5 give waits of 500, 1500 and then 2000 + 1000 = 3000 ms. The third is left pending,
// so networkOnline() skips it and resets the counter.
TEST_F(RtConnectionTest, NetworkBackConnectsAtOnceDuringABackOff) {
    connection.start();
    sockets.last().open();
    for (int i = 0; i < 3; ++i) {
        random.pushUniform(0.5);
        sockets.last().close(1006);
        if (i < 2) time.advance(time.msToNextTimer());
    }
    EXPECT_EQ(time.msToNextTimer(), 3000);
    const int before = sockets.count();
    connection.networkOnline();
    EXPECT_EQ(sockets.count(), before + 1);
    EXPECT_EQ(connection.state().attempt, 0);
    // While the attempt runs, the shortcut does nothing: never a second socket.
    connection.networkOnline();
    sockets.last().open();
    connection.networkOnline();
    EXPECT_EQ(sockets.count(), before + 1);
}

TEST_F(RtConnectionTest, BusHealthFromStatusAndPongUnknownAfterReconnect) {
    FakeAttempt& a = startAndOpen();
    // bus.status sets health from its ok field, and a pong changes it only when it carries bus_ok.
    // The bare pong adds no bus report, yet both pongs reach the screens.
    a.receive(QJsonObject{{"type", "bus.status"}, {"ok", true}});
    a.receive(QJsonObject{{"type", "pong"}, {"bus_ok", false}});
    a.receive(QJsonObject{{"type", "pong"}});
    EXPECT_EQ(buses, (std::vector<BusHealth>{BusHealth::Healthy, BusHealth::Unhealthy}));
    EXPECT_EQ(deliveredTypes(), (QStringList{"pong", "pong"})); // bus.status goes no further
    random.pushUniform(0.0);
    // Losing the connection makes bus health Unknown, and the new open does not restore it until
    // the server reports again.
    a.close(1006);
    EXPECT_EQ(buses.back(), BusHealth::Unknown);
    time.advance(0);
    sockets.last().open();
    EXPECT_EQ(connection.state().bus, BusHealth::Unknown);
}

TEST_F(RtConnectionTest, IgnoresFramesItCannotUseWithADebugLine) {
    bridge::testing::LogCapture log;
    FakeAttempt& a = startAndOpen();
    a.receive(QString("{nope"));
    a.receive(QJsonObject{{"type", "roster.changed"}});
    // The padding alone is kMaxFrameBytes bytes, so the whole frame is over the limit however
    // small the JSON around it.
    a.receive(QString(R"({"type":"pong","pad":")") + QString(kMaxFrameBytes, 'x') + "\"}");
    a.receiveBinary();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(connection.state().open);
    EXPECT_TRUE(log.text().contains("not JSON"));
    EXPECT_TRUE(log.text().contains("missing field (roster.changed) [session_id]"));
    EXPECT_TRUE(log.text().contains("too large"));
    EXPECT_TRUE(log.text().contains("binary frame ignored"));
    // The log names only the problem, the type and the missing field; the bearer token from the
    // subprotocols never appears.
    EXPECT_FALSE(log.text().contains("tok1"));
}

TEST_F(RtConnectionTest, StopClosesWith1000ByeAndCancelsEveryTimer) {
    FakeAttempt& a = startAndOpen();
    // stop() closes with 1000 "bye", marks the attempt dead, reports offline and leaves no timer
    // running.
    connection.stop();
    ASSERT_TRUE(a.closedByClient);
    EXPECT_EQ(*a.closedByClient, std::make_pair(1000, QString("bye")));
    EXPECT_FALSE(a.alive);
    EXPECT_EQ(onlines, (std::vector<bool>{true, false}));
    EXPECT_EQ(time.activeTimers(), 0);
    connection.watch("s1"); // dropped silently while closed
    EXPECT_EQ(a.sentTypes(), QStringList{});
}

// The kernel tags each attempt with a socket id. After a failure and a retry, events carrying the
// first id return no effects and leave the state untouched, even a 4401 close.
TEST(RtKernel, EventsOfAnOldSocketAreIgnored) {
    RtState s;
    // With a zero draw the first retry is due at once, so retryFired can follow the close
    // directly.
    auto drawZero = [] { return 0.0; };
    kernel::start(s);
    const quint64 first = s.socket;
    kernel::socketOpened(s, first);
    kernel::socketClosed(s, first, 1006, {}, drawZero);
    kernel::retryFired(s);
    const quint64 second = s.socket;
    ASSERT_NE(first, second);
    EXPECT_TRUE(kernel::textReceived(s, first, R"({"type":"pong"})").empty());
    EXPECT_TRUE(kernel::socketOpened(s, first).empty());
    EXPECT_TRUE(kernel::socketClosed(s, first, 4401, "SESSION_EXPIRED", drawZero).empty());
    EXPECT_FALSE(s.stopped);
    EXPECT_EQ(s.socket, second);
}

} // namespace
} // namespace vl::rt
