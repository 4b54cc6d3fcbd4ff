/*
 * Drives SessionChannel over a real RtClient and RtConnection whose sockets, clock and random
 * draws are fakes, so each test opens, feeds and closes attempts by hand and advances time to
 * exact milliseconds. Queued uniform draws fix every random delay, so expected counts follow from
 * the constants: resync spread r·2000 ms, first offline poll 5000 + r·5000 ms, paced re-read wait
 * r·500 ms. The fixture tests cover mounting, ping rate, offline reporting, resync and polling; a
 * table test counts the paced re-reads for bursts of notices.
 */
#include "rt/session_channel.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "rt/room_notice_router.h"
#include "rt/rt_connection.h"
#include "rt/testing/fake_rt_socket.h"

#include <gtest/gtest.h>

namespace vl::rt {
namespace {

using testing::FakeAttempt;

// One window's client over a hand-driven socket, with screens mounted on it.
class SessionChannelTest : public ::testing::Test {
protected:
    // The client owns the connection; the raw pointer is kept only to inspect its state (ping
    // interval, version floors) afterwards.
    SessionChannelTest() {
        auto link = std::make_unique<RtConnection>(QUrl("ws://h/edu/ws"), testing::fixedSubprotocols({"velinora.rt.v1"}),
                                                   sockets, time, random);
        connection = link.get();
        client = std::make_unique<RtClient>(std::move(link));
        // Session-lost reasons are collected so the revocation test can compare the mapped names.
        client->setSessionLost([this](const QString& reason) { lost << reason; });
    }

    // Messages are recorded as type and session id joined by a colon, so a notice naming no
    // session ends in a bare colon.
    SessionChannelHandlers handlers() {
        return {.message = [this](const RtMessage& m) { received << m.type + ":" + m.sessionId; },
                .resync = [this] { ++resyncs; },
                .offlinePoll = [this] { ++polls; }};
    }

    // Drops the current socket and lets the retry dial again (with a zero back-off).
    void dropAndRedial() {
        // A back-off draw of 0 gives a zero retry delay, close code 1006 is an abnormal WebSocket
        // closure, and advancing by 0 runs the retry timer that is now due.
        random.pushUniform(0.0);
        sockets.last().close(1006);
        time.advance(0);
    }

    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    testing::FakeRtSockets sockets;
    RtConnection* connection = nullptr;
    std::unique_ptr<RtClient> client;
    QStringList received;
    QStringList lost;
    int resyncs = 0;
    int polls = 0;
};

TEST_F(SessionChannelTest, MountingStartsWatchesAndPassesOnItsOwnMessages) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    ASSERT_EQ(sockets.count(), 1);
    FakeAttempt& a = sockets.last();
    a.open();
    EXPECT_EQ(a.sentTypes(), QStringList{"watch"});
    // Only the s1 notice and the session-less pong reach the handler; the channel filters out the
    // s2 notice.
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}});
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s2"}});
    a.receive(QJsonObject{{"type", "pong"}});
    EXPECT_EQ(received, (QStringList{"roster.changed:s1", "pong:"}));
    // A non-host viewer gets the ordinary ping interval.
    EXPECT_EQ(connection->state().pingMs, kPingMs);
}

TEST_F(SessionChannelTest, UnknownNoticeTypesReachTheScreenOfTheirSession) {
    // The room's dispatch sits behind the screen's handler, as in the teacher room.
    struct Reads final : ReadQueue {
        // Records each read the router queues; an empty list shows that the unknown type queued
        // none.
        void queueRead(const ReadRequest& r) override { asked << r.operation; }
        QStringList asked;
    } reads;
    QStringList dispatched;
    RoomNoticeRouter router(reads, [] { return RoomView{.rosterLoaded = true}; }, {});
    SessionChannelHandlers h = handlers();
    h.message = [&](const RtMessage& m) {
        dispatched << m.type + ":" + m.sessionId + ":" + m.body.value("detail").toString();
        router.handle(m);
    };
    SessionChannel channel(*client, time, random);
    channel.enter("s1", std::move(h), false);
    FakeAttempt& a = sockets.last();
    a.open();
    a.receive(QJsonObject{{"type", "board.mood.changed"}, {"session_id", "s1"}, {"version", 4}, {"detail", "x"}});
    // Another session: dropped by the channel before the screen's handler.
    a.receive(QJsonObject{{"type", "board.mood.changed"}, {"session_id", "s2"}, {"version", 9}});
    // The expected list lacks this one: after version 4 for s1, version 3 never reaches the
    // handler.
    a.receive(QJsonObject{{"type", "board.mood.changed"}, {"session_id", "s1"}, {"version", 3}}); // stale
    a.receive(QJsonObject{{"type", "school.notice"}});
    EXPECT_EQ(dispatched, (QStringList{"board.mood.changed:s1:x", "school.notice::"}));
    EXPECT_TRUE(reads.asked.isEmpty()) << "the room has no re-read for a notice it does not know";
    EXPECT_EQ(connection->state().floors.floorOf("s1"), 4.0) << "it moves the session's version like any notice";
}

TEST_F(SessionChannelTest, HostFlagSetsTheTwoSecondPing) {
    SessionChannel channel(*client, time, random);
    // host selects kHostPingMs, which the header gives as 2 s.
    channel.enter("s1", handlers(), true);
    FakeAttempt& a = sockets.last();
    a.open();
    // The first ping goes out right after the watch when the socket opens.
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "ping"}));
    time.advance(10'000);
    // 10,000 ms at a 2 s interval adds 5 pings to the one sent on open, giving 6.
    EXPECT_EQ(a.sentTypes().count("ping"), 6);
}

TEST_F(SessionChannelTest, LeavingUnwatchesAndTheLastScreenStopsTheClient) {
    SessionChannel first(*client, time, random);
    // Both screens share one client and watch the same session.
    SessionChannel second(*client, time, random);
    first.enter("s1", handlers(), false);
    second.enter("s1", handlers(), false);
    FakeAttempt& a = sockets.last();
    a.open();
    first.leave();
    // Still a single watch frame after the first leave, while the other screen still watches s1.
    EXPECT_EQ(a.sentTypes(), QStringList{"watch"});
    EXPECT_FALSE(a.closedByClient.has_value());
    second.leave();
    ASSERT_TRUE(a.closedByClient);
    // Code 1000 is the normal WebSocket closure, sent once no screen holds the client.
    EXPECT_EQ(a.closedByClient->first, 1000);
    EXPECT_EQ(client->users(), 0);
}

TEST_F(SessionChannelTest, OfflineAfterTheGraceOrWithoutNetwork) {
    SessionChannel channel(*client, time, random);
    std::vector<bool> changes;
    channel.setOfflineChanged([&](bool offline) { changes.push_back(offline); });
    channel.enter("s1", handlers(), false);
    EXPECT_FALSE(channel.offline());
    // One millisecond before the grace ends, the connecting socket is not yet offline; the last
    // millisecond changes that.
    time.advance(kConnectGraceMs - 1);
    EXPECT_FALSE(channel.offline());
    time.advance(1);
    EXPECT_TRUE(channel.offline());
    sockets.last().open();
    EXPECT_FALSE(channel.offline());
    client->setNetworkAvailable(false);
    EXPECT_TRUE(channel.offline()); // the system says so: no grace
    client->setNetworkAvailable(true);
    EXPECT_FALSE(channel.offline());
    // Each change is reported once: grace expiry, open, network loss, network back.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SessionChannelTest, FirstConnectionDoesNotResyncAReconnectionDoesOnceAfterTheSpread) {
    SessionChannel channel(*client, time, random);
    // enter() runs while the socket is still connecting, so startPolling takes this draw.
    random.pushUniform(0.5); // first offline poll: 7500 ms
    channel.enter("s1", handlers(), false);
    // Opening stops the poll; as the first connection after mounting it leaves no resync due, so
    // 10 s pass with none.
    sockets.last().open();
    time.advance(10'000);
    EXPECT_EQ(resyncs, 0);

    random.pushUniform(0.0); // back-off
    sockets.last().close(1006);
    time.advance(0);
    // The drop made a resync due, so this open arms the spread with 0.25·2000.
    random.pushUniform(0.25); // resync spread: 500 ms
    sockets.last().open();
    time.advance(499);
    EXPECT_EQ(resyncs, 0);
    time.advance(1);
    EXPECT_EQ(resyncs, 1);
    time.advance(60'000);
    // The fired resync cleared due, so a steady connection never resyncs again.
    EXPECT_EQ(resyncs, 1);
}

TEST_F(SessionChannelTest, ADropDuringTheSpreadCancelsItAndTheNextConnectionSchedulesAnew) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    dropAndRedial();
    random.pushUniform(0.9); // 1800 ms
    sockets.last().open();
    // Dropping 1000 ms into the 1800 ms wait cancels the spread timer before it fires.
    time.advance(1000);
    dropAndRedial();
    time.advance(5000);
    // Polls while down call the screen's offlinePoll handler, not resync, so the count stays 0.
    EXPECT_EQ(resyncs, 0);
    random.pushUniform(0.1); // 200 ms
    sockets.last().open();
    time.advance(200);
    // Only the newly armed 200 ms spread runs the resync.
    EXPECT_EQ(resyncs, 1);
}

TEST_F(SessionChannelTest, PollsWhileDownThenResyncsWhenBack) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    random.pushUniform(0.0); // back-off of the retry (drawn first)
    random.pushUniform(0.5); // first poll: 5000 + 2500
    sockets.last().close(1006);
    // The retry attempts keep failing: the socket stays down.
    time.advance(7'499);
    EXPECT_EQ(polls, 0);
    time.advance(1);
    // With polls kPollMs apart, the next 20 s add polls at 17,500 and 27,500 ms: 3 in all.
    EXPECT_EQ(polls, 1);
    time.advance(20'000);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(resyncs, 0);
    random.pushUniform(0.0);
    // Back on line after offline polls: a spread drawn at 0 fires on advance(0).
    sockets.last().open();
    time.advance(0);
    EXPECT_EQ(resyncs, 1);
    time.advance(30'000);
    // Opening stops the poll timer, and poll() also returns early while online.
    EXPECT_EQ(polls, 3);
}

TEST_F(SessionChannelTest, AnOfflinePollBeforeAnyConnectionMakesTheFirstConnectionResync) {
    SessionChannel channel(*client, time, random);
    SessionChannelHandlers h = handlers();
    h.offlinePoll = nullptr; // the resync handler polls instead
    random.pushUniform(0.0); // first poll at 5000 ms
    channel.enter("s1", std::move(h), false);
    // With no offlinePoll handler, the first poll at 5000 ms calls rereadAll and then the resync
    // handler.
    time.advance(5'000);
    EXPECT_EQ(resyncs, 1);
    random.pushUniform(0.0);
    sockets.last().open();
    time.advance(0);
    // That poll made a resync due before any connection, so even the first open resyncs.
    EXPECT_EQ(resyncs, 2);
}

TEST_F(SessionChannelTest, RevocationReachesTheSessionLostPathWithTheMappedReason) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    // The revocation detail after the colon reaches the session-lost path as PASSWORD_RESET.
    sockets.last().close(kCloseSessionInvalid, "SESSION_REVOKED:password_reset");
    EXPECT_EQ(lost, QStringList{"PASSWORD_RESET"});

    channel.enter("s1", handlers(), false); // a screen starts the client again
    sockets.last().open();
    // An expired session maps to EXPIRED.
    sockets.last().close(kCloseSessionInvalid, "SESSION_EXPIRED");
    EXPECT_EQ(lost, (QStringList{"PASSWORD_RESET", "EXPIRED"}));
}

TEST_F(SessionChannelTest, WithoutASessionIdNothingIsMounted) {
    SessionChannel channel(*client, time, random);
    // An empty id returns before any listener, timer or socket is set up.
    channel.enter("", handlers(), true);
    EXPECT_FALSE(channel.mounted());
    EXPECT_EQ(sockets.count(), 0);
    time.advance(10'000);
    // The grace timer never started, so the channel never reports offline.
    EXPECT_FALSE(channel.offline());
}

// Re-reads paced on notices: a burst of notices of the watched types costs the paced number of
// re-reads, and the last re-read starts after the last notice.
struct TimedNotice {
    // Offset in ms from t0, taken just after the socket opened in the table test.
    qint64 atMs;
    QString type;
    QString sessionId = "s1";
};

// Includes toMs: (0, 90, 10) yields ten notices at 0, 10, …, 90.
std::vector<TimedNotice> noticesEvery(qint64 fromMs, qint64 toMs, qint64 stepMs, const QString& type) {
    std::vector<TimedNotice> out;
    for (qint64 t = fromMs; t <= toMs; t += stepMs) out.push_back({t, type});
    return out;
}

// Concatenates two notice lists, keeping their order.
std::vector<TimedNotice> operator+(std::vector<TimedNotice> a, const std::vector<TimedNotice>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SessionChannelRefreshTest, BurstsOfNoticesGiveThePacedNumberOfReReads) {
    struct Case {
        const char* name;
        std::vector<TimedNotice> notices;
        double spread;   // every random draw of the pacing, as a fraction of the 500 ms spread
        qint64 readMs;   // how long a re-read takes to settle
        int reads;
    };
    // For example, in the fourth case draws of 0.5 wait 250 ms, so notices 1000 ms apart each get
    // their own read: 3 in all.
    const std::vector<Case> cases = {
        {"ten notices within 100 ms", noticesEvery(0, 90, 10, "roster.changed"), 0.8, 0, 1},
        {"ten within 100 ms, then one while the read is in flight",
         noticesEvery(0, 90, 10, "roster.changed") + noticesEvery(600, 600, 1, "roster.changed"), 0.8, 1000, 2},
        {"a second burst during the read gives exactly one more",
         noticesEvery(0, 90, 10, "roster.changed") + noticesEvery(700, 790, 10, "roster.changed"), 0.0, 1000, 2},
        {"notices further apart than the spread each re-read", noticesEvery(0, 2000, 1000, "roster.changed"), 0.5, 0, 3},
        {"a steady stream on a slow read: back-to-back reads, not one per notice",
         noticesEvery(0, 2900, 100, "roster.changed"), 0.5, 300, 10},
        {"either watched type", noticesEvery(0, 0, 1, "lobby.changed") + noticesEvery(50, 50, 1, "roster.changed"), 0.5, 0, 1},
        {"other types re-read nothing", noticesEvery(0, 500, 100, "hands.changed"), 0.5, 0, 0},
        {"other sessions re-read nothing", {{0, "roster.changed", "s2"}, {200, "roster.changed", "s2"}}, 0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vl::testing::FakeTime time;
        vl::testing::FakeRandom random;
        testing::FakeRtSockets sockets;
        RtClient client(std::make_unique<RtConnection>(QUrl("ws://h/edu/ws"),
                                                       testing::fixedSubprotocols({"velinora.rt.v1"}), sockets, time,
                                                       random));
        SessionChannel channel(client, time, random);
        std::vector<qint64> startedAt;
        // Timers that report settled after readMs, kept alive until the case ends.
        std::vector<std::unique_ptr<Timer>> answers;
        channel.refreshOn({"roster.changed", "lobby.changed"}, RefetchQuery([&](std::function<void()> settled) {
                              startedAt.push_back(time.clock().monotonicMs());
                              // A zero read time settles within the call.
                              if (c.readMs == 0) return settled();
                              answers.push_back(time.create(settled));
                              answers.back()->start(c.readMs);
                          }));
        // No screen handlers: only the registered re-read reacts to notices.
        channel.enter("s1", {}, false);
        sockets.last().open();
        // Every pacing draw in the case returns the same fraction.
        for (int i = 0; i < 100; ++i) random.pushUniform(c.spread);

        const qint64 t0 = time.clock().monotonicMs();
        for (const TimedNotice& n : c.notices) {
            // Advances to each notice's offset from t0 before delivering it.
            time.advance(t0 + n.atMs - time.clock().monotonicMs());
            sockets.last().receive(QJsonObject{{"type", n.type}, {"session_id", n.sessionId}});
        }
        // 10 s lets every pending wait and slow read finish before counting.
        time.advance(10'000);
        EXPECT_EQ(int(startedAt.size()), c.reads);
        if (!startedAt.empty()) {
            // The last read may not start before the last notice, else that notice's change would
            // be missed.
            EXPECT_GE(startedAt.back() - t0, c.notices.back().atMs);
        }
    }
}

TEST_F(SessionChannelTest, RefreshesRunAtOnceOnResyncAndLeavingCancelsAPendingOne) {
    SessionChannel channel(*client, time, random);
    int reads = 0;
    // Registered before enter(), so the registration outlives each mount.
    PacedRefetch& read = channel.refreshOn({"roster.changed"}, std::function<void()>([&] { ++reads; }));
    channel.enter("s1", handlers(), false);
    sockets.last().open();

    random.pushUniform(0.5); // 250 ms
    sockets.last().receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}});
    time.advance(100);
    // The notice scheduled a read 250 ms out; leaving at 100 ms cancels it, so nothing reads even
    // 1000 ms later.
    channel.leave();
    time.advance(1000);
    EXPECT_EQ(reads, 0);

    // Mounted again: the registration stays; a reconnection re-reads with the resync, at once.
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    dropAndRedial();
    random.pushUniform(0.5); // resync spread: 1000 ms
    sockets.last().open();
    time.advance(1000);
    EXPECT_EQ(resyncs, 1);
    // rereadAll runs each registered re-read at once when the resync timer fires.
    EXPECT_EQ(reads, 1);

    // A direct call (the user's own action) re-reads now and drops a pending one.
    random.pushUniform(0.5);
    sockets.last().receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}});
    // The notice armed a 250 ms wait; read() runs now and drops it, so the count stays 2 past that
    // wait.
    read();
    EXPECT_EQ(reads, 2);
    time.advance(1000);
    EXPECT_EQ(reads, 2);
}

TEST_F(SessionChannelTest, WithoutAnOfflinePollHandlerRefreshesRunOnTheOfflinePoll) {
    SessionChannel channel(*client, time, random);
    int reads = 0;
    channel.refreshOn({"roster.changed"}, std::function<void()>([&] { ++reads; }));
    SessionChannelHandlers h = handlers();
    h.offlinePoll = nullptr;
    random.pushUniform(0.0); // first poll at 5000 ms
    channel.enter("s1", std::move(h), false);
    // The one poll at 5000 ms runs the refresh and then falls back to the resync handler.
    time.advance(5'000);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(resyncs, 1);

    // With a handler of its own, the offline poll is the screen's business.
    SessionChannel other(*client, time, random);
    int otherReads = 0;
    other.refreshOn({"roster.changed"}, std::function<void()>([&] { ++otherReads; }));
    random.pushUniform(0.0);
    // The client is still not open, so this channel also enters offline and polls at 5000 ms.
    other.enter("s2", handlers(), false);
    time.advance(5'000);
    EXPECT_EQ(otherReads, 0);
    EXPECT_GE(polls, 1);
}

TEST_F(SessionChannelTest, OnlyTheFirstConnectionAfterMountingReportsItsFirstOnline) {
    int first = 0;
    SessionChannelHandlers h = handlers();
    h.firstOnline = [&] { ++first; };
    SessionChannel channel(*client, time, random);
    channel.enter("s1", h, false);
    EXPECT_EQ(first, 0) << "nothing while the socket is still connecting";
    sockets.last().open();
    EXPECT_EQ(first, 1);
    dropAndRedial();
    sockets.last().open();
    EXPECT_EQ(first, 1) << "a reconnection resyncs instead";

    // A screen mounted on a channel already up has its watch sent at once: no first-online report.
    SessionChannel second(*client, time, random);
    SessionChannelHandlers h2 = handlers();
    h2.firstOnline = [&] { ++first; };
    // The socket is already open, so enter() takes online_ as true and onStatus sees no change to
    // report.
    second.enter("s2", h2, false);
    EXPECT_EQ(first, 1);
}

} // namespace
} // namespace vl::rt
