// The control channel client (on its own thread) against the local school's control channel
// mounted on an in-process HTTP server.
#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "devserver/rt/rt_server.h"
#include "rt/rt_client.h"
#include "rt/rt_subprotocols.h"
#include "rt/session_channel.h"
#include "rt/threaded_rt_link.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

using server::AccountInfo;
using server::FrameLogEntry;
using server::RtServer;
using vl::testing::RawHttpClient;

// Draws 0 every time: reconnections and resyncs happen without a random wait.
class ZeroRandom final : public Random {
public:
    QByteArray bytes(int count) override { return QByteArray(count, '\0'); }
};

// The control channel runs on a local HTTP server on an OS-chosen port, and the client under test
// owns a ThreadedRtLink pointed at it; link is kept only to read the worker's state.
class RtChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The channel is mounted before listening, and port 0 lets the OS pick a free port that
        // serverPort() then reports for the URL.
        server.mount(http);
        ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(http.serverPort()));
        auto owned = std::make_unique<ThreadedRtLink>(
            url, rtSubprotocols([this](auto answer) { answer(token); }), workerRandom);
        // The raw pointer is taken before ownership moves into the client; it stays valid only
        // while client lives.
        link = owned.get();
        client = std::make_unique<RtClient>(std::move(owned));
        // Every reason the client reports is appended in order, so a test can check both the
        // reason and that it came once.
        client->setSessionLost([this](const QString& reason) { lost << reason; });
    }

    // Only "teacher-token" authenticates, as account "t1"; any other token is refused with
    // nullopt. It is called from the server member's initializer, so it must not read members
    // declared after it.
    server::RtServerHooks hooks() {
        server::RtServerHooks h;
        h.authenticate = [](const QString& token) -> std::optional<AccountInfo> {
            if (token == "teacher-token") return AccountInfo{"t1", "k1"};
            return std::nullopt;
        };
        return h;
    }

    // Counts entries of one kind in the server's frame log; each connection logs one Open, so a
    // reconnect makes the count 2.
    int countLog(FrameLogEntry::Kind kind) const {
        const auto& log = server.testControl().log();
        return int(std::count_if(log.begin(), log.end(), [&](const FrameLogEntry& e) { return e.kind == kind; }));
    }

    // Declared before http and server because both take it in their initializers, and members are
    // built in declaration order.
    vl::testing::FakeTime serverTime;
    HttpServer http{{}, serverTime, serverTime.clock()};
    RtServer server{hooks(), serverTime, serverTime.clock()};
    // The link gets workerRandom and each SessionChannel gets uiRandom, so the two threads never
    // share one source.
    ZeroRandom workerRandom;
    ZeroRandom uiRandom;
    QString token = "teacher-token";
    ThreadedRtLink* link = nullptr;
    std::unique_ptr<RtClient> client;
    QStringList lost;
};

TEST_F(RtChannelTest, ConnectsWithTheBearerSubprotocolAndGetsNoticesOnTheInterfaceThread) {
    SessionChannel channel(*client, QtTimerFactory::instance(), uiRandom);
    std::vector<RtMessage> messages;
    bool onInterfaceThread = true;
    channel.enter("s1",
                  {.message =
                       [&](const RtMessage& m) {
                           // The flag starts true and is ANDed on each call, so a single message
                           // delivered off the application thread makes it false for good.
                           onInterfaceThread = onInterfaceThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                           messages.push_back(m);
                       }},
                  false);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.watchers("s1") == QStringList{"t1"}; }));
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return client->online() && client->bus() == BusHealth::Healthy; }));

    server.notify("s1", {{"type", "roster.changed"}});
    server.notify("s1", {{"type", "roster.changed"}, {"version", 1}}); // not newer: dropped
    server.notify("s1", {{"type", "lobby.changed"}});
    // Three messages are expected: the "watching" acknowledgement plus the two notices that are
    // not dropped.
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return messages.size() >= 3; }));
    QStringList types;
    for (const RtMessage& m : messages) types << m.type;
    EXPECT_EQ(types, (QStringList{"watching", "roster.changed", "lobby.changed"}));
    EXPECT_TRUE(onInterfaceThread);
}

TEST_F(RtChannelTest, RevocationByCloseIsASessionLossWithoutReconnection) {
    SessionChannel channel(*client, QtTimerFactory::instance(), uiRandom);
    channel.enter("s1", {}, false);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.watchers("s1").size() == 1; }));

    // The server gets the lower-case reason, while the client reports it upper-case as
    // "PASSWORD_RESET".
    server.revokeAccount("t1", "password_reset");
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(lost, QStringList{"PASSWORD_RESET"});
    const RtState state = link->stateSnapshot();
    EXPECT_TRUE(state.stopped);
    EXPECT_TRUE(state.revoked);
    EXPECT_EQ(state.socket, 0u);
    EXPECT_EQ(state.attempt, 0); // no retry was scheduled
    EXPECT_FALSE(client->online());
    // A single Open shows that the client never reconnected after the revocation.
    EXPECT_EQ(countLog(FrameLogEntry::Kind::Open), 1);
}

TEST_F(RtChannelTest, ADroppedSocketReconnectsRewatchesAndResyncs) {
    SessionChannel channel(*client, QtTimerFactory::instance(), uiRandom);
    int resyncs = 0;
    channel.enter("s1", {.resync = [&] { ++resyncs; }}, false);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.watchers("s1").size() == 1 && client->online(); }));
    EXPECT_EQ(resyncs, 0);

    // Unlike a revocation, a dropped socket is expected to reconnect on its own.
    server.testControl().dropAll();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return resyncs == 1; }));
    EXPECT_EQ(server.watchers("s1"), QStringList{"t1"});
    EXPECT_EQ(countLog(FrameLogEntry::Kind::Open), 2);
    // One watch per connection shows that the client re-sends its watch after reconnecting, rather
    // than the server keeping it.
    EXPECT_EQ(server.testControl().receivedTypes(), (QStringList{"watch", "watch"}));
    EXPECT_TRUE(client->online());
}

TEST_F(RtChannelTest, QuittingSendsByeThenCloses1000) {
    SessionChannel channel(*client, QtTimerFactory::instance(), uiRandom);
    channel.enter("s1", {}, false);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.watchers("s1").size() == 1; }));

    // Hiding the page is the quitting path: a "bye" frame is sent before the client itself closes
    // with code 1000.
    client->pageHidden();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return countLog(FrameLogEntry::Kind::Close) == 1; }));
    const auto& log = server.testControl().log();
    EXPECT_EQ(server.testControl().receivedTypes(), (QStringList{"watch", "bye"}));
    const FrameLogEntry& close = log.back();
    EXPECT_EQ(close.kind, FrameLogEntry::Kind::Close);
    EXPECT_EQ(close.code, 1000);
    EXPECT_EQ(close.text, "bye");
    EXPECT_FALSE(close.byServer);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(RtChannelTest, MainTeacherPingsRightAfterWatch) {
    SessionChannel channel(*client, QtTimerFactory::instance(), uiRandom);
    // True enters as the main teacher, whose first two frames must be watch and then ping.
    channel.enter("s1", {}, true);
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.testControl().receivedTypes().size() >= 2; }));
    EXPECT_EQ(server.testControl().receivedTypes().mid(0, 2), (QStringList{"watch", "ping"}));
}

// A source that keeps each request for the test to answer (a credential read in progress).
struct HeldSubprotocols {
    // Each request's answer callback is stored without being called, so the link waits until the
    // test invokes held[n] itself.
    SubprotocolSource source() {
        return [this](SubprotocolAnswer answer) { held.push_back(std::move(answer)); };
    }
    std::vector<SubprotocolAnswer> held;
};

TEST_F(RtChannelTest, AHeldSubprotocolAnswerConnectsWhenItArrives) {
    HeldSubprotocols subprotocols;
    ThreadedRtLink held(QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(http.serverPort())),
                        subprotocols.source(), workerRandom);
    // Watch is requested before start; the test expects it to reach the server only once the held
    // answer connects.
    held.watch("s1");
    held.start();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return subprotocols.held.size() == 1; }));
    // While the answer is held, no connection is attempted at all.
    EXPECT_EQ(server.connectionCount(), 0);
    subprotocols.held[0](QStringList{"bearer.teacher-token", "velinora.rt.v1"});
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return server.watchers("s1") == QStringList{"t1"}; }));
}

TEST_F(RtChannelTest, AnAnswerArrivingAfterTheLinkIsGoneIsDropped) {
    // The window rebuilt its session while the credential read was under way: the read answers
    // into a link (and a worker) that no longer exist.
    HeldSubprotocols subprotocols;
    auto held = std::make_unique<ThreadedRtLink>(QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(http.serverPort())),
                                                 subprotocols.source(), workerRandom);
    held->watch("s1");
    held->start();
    ASSERT_TRUE(RawHttpClient::waitUntil([&] { return subprotocols.held.size() == 1; }));
    // The link and its worker are destroyed while its credential request is still held.
    held.reset();
    subprotocols.held[0](QStringList{"bearer.teacher-token", "velinora.rt.v1"});
    // Runs any work the late answer posted, so a connection started by it would show up in the
    // counts below.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(server.watchers("s1").isEmpty());
}

} // namespace
} // namespace vl::rt
