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
    SessionChannelTest() {
        auto link = std::make_unique<RtConnection>(QUrl("ws://h/edu/ws"), testing::fixedSubprotocols({"velinora.rt.v1"}),
                                                   sockets, time, random);
        connection = link.get();
        client = std::make_unique<RtClient>(std::move(link));
        client->setSessionLost([this](const QString& reason) { lost << reason; });
    }

    SessionChannelHandlers handlers() {
        return {.message = [this](const RtMessage& m) { received << m.type + ":" + m.sessionId; },
                .resync = [this] { ++resyncs; },
                .offlinePoll = [this] { ++polls; }};
    }

    // Drops the current socket and lets the retry dial again (with a zero back-off).
    void dropAndRedial() {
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
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s1"}});
    a.receive(QJsonObject{{"type", "roster.changed"}, {"session_id", "s2"}});
    a.receive(QJsonObject{{"type", "pong"}});
    EXPECT_EQ(received, (QStringList{"roster.changed:s1", "pong:"}));
    EXPECT_EQ(connection->state().pingMs, kPingMs);
}

TEST_F(SessionChannelTest, UnknownNoticeTypesReachTheScreenOfTheirSession) {
    // The room's dispatch sits behind the screen's handler, as in the teacher room.
    struct Reads final : ReadQueue {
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
    a.receive(QJsonObject{{"type", "board.mood.changed"}, {"session_id", "s2"}, {"version", 9}});
    a.receive(QJsonObject{{"type", "board.mood.changed"}, {"session_id", "s1"}, {"version", 3}}); // stale
    a.receive(QJsonObject{{"type", "school.notice"}});
    EXPECT_EQ(dispatched, (QStringList{"board.mood.changed:s1:x", "school.notice::"}));
    EXPECT_TRUE(reads.asked.isEmpty()) << "the room has no re-read for a notice it does not know";
    EXPECT_EQ(connection->state().floors.floorOf("s1"), 4.0) << "it moves the session's version like any notice";
}

TEST_F(SessionChannelTest, HostFlagSetsTheTwoSecondPing) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), true);
    FakeAttempt& a = sockets.last();
    a.open();
    EXPECT_EQ(a.sentTypes(), (QStringList{"watch", "ping"}));
    time.advance(10'000);
    EXPECT_EQ(a.sentTypes().count("ping"), 6);
}

TEST_F(SessionChannelTest, LeavingUnwatchesAndTheLastScreenStopsTheClient) {
    SessionChannel first(*client, time, random);
    SessionChannel second(*client, time, random);
    first.enter("s1", handlers(), false);
    second.enter("s1", handlers(), false);
    FakeAttempt& a = sockets.last();
    a.open();
    first.leave();
    EXPECT_EQ(a.sentTypes(), QStringList{"watch"});
    EXPECT_FALSE(a.closedByClient.has_value());
    second.leave();
    ASSERT_TRUE(a.closedByClient);
    EXPECT_EQ(a.closedByClient->first, 1000);
    EXPECT_EQ(client->users(), 0);
}

TEST_F(SessionChannelTest, OfflineAfterTheGraceOrWithoutNetwork) {
    SessionChannel channel(*client, time, random);
    std::vector<bool> changes;
    channel.setOfflineChanged([&](bool offline) { changes.push_back(offline); });
    channel.enter("s1", handlers(), false);
    EXPECT_FALSE(channel.offline());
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
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SessionChannelTest, FirstConnectionDoesNotResyncAReconnectionDoesOnceAfterTheSpread) {
    SessionChannel channel(*client, time, random);
    random.pushUniform(0.5); // first offline poll: 7500 ms
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    time.advance(10'000);
    EXPECT_EQ(resyncs, 0);

    random.pushUniform(0.0); // back-off
    sockets.last().close(1006);
    time.advance(0);
    random.pushUniform(0.25); // resync spread: 500 ms
    sockets.last().open();
    time.advance(499);
    EXPECT_EQ(resyncs, 0);
    time.advance(1);
    EXPECT_EQ(resyncs, 1);
    time.advance(60'000);
    EXPECT_EQ(resyncs, 1);
}

TEST_F(SessionChannelTest, ADropDuringTheSpreadCancelsItAndTheNextConnectionSchedulesAnew) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    dropAndRedial();
    random.pushUniform(0.9); // 1800 ms
    sockets.last().open();
    time.advance(1000);
    dropAndRedial();
    time.advance(5000);
    EXPECT_EQ(resyncs, 0);
    random.pushUniform(0.1); // 200 ms
    sockets.last().open();
    time.advance(200);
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
    EXPECT_EQ(polls, 1);
    time.advance(20'000);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(resyncs, 0);
    random.pushUniform(0.0);
    sockets.last().open();
    time.advance(0);
    EXPECT_EQ(resyncs, 1);
    time.advance(30'000);
    EXPECT_EQ(polls, 3);
}

TEST_F(SessionChannelTest, AnOfflinePollBeforeAnyConnectionMakesTheFirstConnectionResync) {
    SessionChannel channel(*client, time, random);
    SessionChannelHandlers h = handlers();
    h.offlinePoll = nullptr; // the resync handler polls instead
    random.pushUniform(0.0); // first poll at 5000 ms
    channel.enter("s1", std::move(h), false);
    time.advance(5'000);
    EXPECT_EQ(resyncs, 1);
    random.pushUniform(0.0);
    sockets.last().open();
    time.advance(0);
    EXPECT_EQ(resyncs, 2);
}

TEST_F(SessionChannelTest, RevocationReachesTheSessionLostPathWithTheMappedReason) {
    SessionChannel channel(*client, time, random);
    channel.enter("s1", handlers(), false);
    sockets.last().open();
    sockets.last().close(kCloseSessionInvalid, "SESSION_REVOKED:password_reset");
    EXPECT_EQ(lost, QStringList{"PASSWORD_RESET"});

    channel.enter("s1", handlers(), false); // a screen starts the client again
    sockets.last().open();
    sockets.last().close(kCloseSessionInvalid, "SESSION_EXPIRED");
    EXPECT_EQ(lost, (QStringList{"PASSWORD_RESET", "EXPIRED"}));
}

TEST_F(SessionChannelTest, WithoutASessionIdNothingIsMounted) {
    SessionChannel channel(*client, time, random);
    channel.enter("", handlers(), true);
    EXPECT_FALSE(channel.mounted());
    EXPECT_EQ(sockets.count(), 0);
    time.advance(10'000);
    EXPECT_FALSE(channel.offline());
}

} // namespace
} // namespace vl::rt
