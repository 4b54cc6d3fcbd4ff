/*
 * Drives SignalMediaRoom through scripted server behaviour. FakeTime supplies the clock and
 * timers; one FakeSignalSockets records the signalling connections, and each test opens, refuses,
 * drops or sends on them; a second one catches the SyntheticMediaEngine's side channel. The
 * listener writes every event as a short line in log, and connect results are kept apart as well,
 * so tests check the exact order of what the room reported. The cases cover connecting and its
 * failures, roster updates, leaving, keepalive and resume, video reception and publishing.
 */
#include "room/media/engine/signal_media_room.h"

#include "room/media/engine/signal_media_room_factory.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "room/media/engine/signal_constants.h"
#include "room/media/engine/synthetic_media_engine.h"
#include "room/media/engine/testing/fake_signal_sockets.h"
#include "room/media/engine/testing/signal_builders.h"

#include <QLoggingCategory>
#include <QVideoSink>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

using namespace testing;
namespace sig = vl::room::signal;

const QString kBase = QStringLiteral("ws://127.0.0.1:7880/");
// Holds the marker SECRET, so the log test can search the captured output for it.
const QString kToken = QStringLiteral("tok.first-SECRET");

// Names used in log lines and traces; the fallback only covers a value outside the enum.
const char* reasonName(DisconnectReason r) {
    switch (r) {
    case DisconnectReason::Unknown: return "Unknown";
    case DisconnectReason::ClientInitiated: return "ClientInitiated";
    case DisconnectReason::DuplicateIdentity: return "DuplicateIdentity";
    case DisconnectReason::ServerShutdown: return "ServerShutdown";
    case DisconnectReason::ParticipantRemoved: return "ParticipantRemoved";
    case DisconnectReason::RoomDeleted: return "RoomDeleted";
    case DisconnectReason::StateMismatch: return "StateMismatch";
    case DisconnectReason::JoinFailure: return "JoinFailure";
    case DisconnectReason::Migration: return "Migration";
    case DisconnectReason::SignalClose: return "SignalClose";
    case DisconnectReason::RoomClosed: return "RoomClosed";
    }
    return "?";
}

const char* stateText(ConnectionState s) {
    switch (s) {
    case ConnectionState::Disconnected: return "disconnected";
    case ConnectionState::Connecting: return "connecting";
    case ConnectionState::Connected: return "connected";
    case ConnectionState::Reconnecting: return "reconnecting";
    case ConnectionState::SignalReconnecting: return "signalReconnecting";
    }
    return "?";
}

const char* qualityText(ConnectionQuality q) {
    switch (q) {
    case ConnectionQuality::Unknown: return "unknown";
    case ConnectionQuality::Excellent: return "excellent";
    case ConnectionQuality::Good: return "good";
    case ConnectionQuality::Poor: return "poor";
    case ConnectionQuality::Lost: return "lost";
    }
    return "?";
}

class SignalMediaRoomTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }

    // The old room is destroyed before the new engine exists, so its sockets and callbacks are
    // gone first; the engine opens its side channel through side.
    void make(RoomOptions options = {}) {
        room.reset();
        auto engine = std::make_unique<SyntheticMediaEngine>(time.clock(), time, side);
        this->engine = engine.get();
        room = std::make_unique<SignalMediaRoom>(options, time.clock(), time, sockets, std::move(engine));
        room->setListener(recorder());
    }

    // Each listener function appends one line to log, so tests compare the whole sequence at once.
    MediaRoomListener recorder() {
        MediaRoomListener l;
        l.connectionStateChanged = [this](ConnectionState s) { log << QStringLiteral("state:") + stateText(s); };
        l.disconnected = [this](DisconnectReason r) { log << QStringLiteral("left:") + reasonName(r); };
        l.reconnected = [this] { log << QStringLiteral("reconnected"); };
        l.participantConnected = [this](const QString& id) { log << "joined:" + id; };
        l.participantDisconnected = [this](const QString& id) { log << "gone:" + id; };
        l.participantChanged = [this](const QString& id) { log << "changed:" + id; };
        l.activeSpeakersChanged = [this](const QStringList& ids) { log << "speakers:" + ids.join(','); };
        l.connectionQualityChanged = [this](const QString& id, ConnectionQuality q) {
            log << "quality:" + id + ":" + qualityText(q);
        };
        l.clientError = [this](const QString& m) { log << "error:" + m; };
        return l;
    }

    void beginConnect(const QString& token = kToken) {
        room->connect(kBase, token, [this](const std::optional<ConnectError>& e) {
            connectResults.push_back(e);
            // The result is logged as well as kept, so tests can see where it falls among the
            // state and leave events.
            log << (e ? QStringLiteral("connect:failed:") + reasonName(e->reason) : QStringLiteral("connect:ok"));
        });
    }

    FakeSocketAttempt& startConnect(const QString& token = kToken) {
        const int before = sockets.count();
        beginConnect(token);
        // Exactly one new socket attempt per connect.
        EXPECT_EQ(sockets.count(), before + 1);
        return sockets.last();
    }

    // Connects with a join listing `others`; the log starts empty afterwards.
    FakeSocketAttempt& connected(QList<sig::Participant> others = {}, qint32 pingInterval = 5, qint32 pingTimeout = 15) {
        FakeSocketAttempt& s = startConnect();
        s.open();
        s.send(joinResponse(std::move(others), pingInterval, pingTimeout));
        // Runs zero-delay timers, such as the settings flush and the reaper, before the log is
        // cleared.
        time.advance(0);
        log.clear();
        return s;
    }

    QStringList identities() const {
        QStringList ids;
        // In the roster's order, which tests compare against the server's order.
        for (const RoomParticipant& p : room->remoteParticipants()) ids << p.identity;
        return ids;
    }

    std::optional<RoomParticipant> remote(const QString& identity) const {
        for (const RoomParticipant& p : room->remoteParticipants())
            if (p.identity == identity) return p;
        return std::nullopt;
    }

    vl::testing::FakeTime time;
    FakeSignalSockets sockets;
    FakeSignalSockets side;
    SyntheticMediaEngine* engine = nullptr;
    std::unique_ptr<SignalMediaRoom> room;
    QStringList log;
    std::vector<std::optional<ConnectError>> connectResults;
};

// The local participant in joinResponse is teacher-1 with sid PA_me, as the speaker, quality and
// resume tests use it.
const QString kAnSid = QStringLiteral("PA_an");
const QString kBinhSid = QStringLiteral("PA_binh");

// Builders for the two remote participants at a given version.
sig::Participant an(quint32 version, QList<sig::Track> tracks = {}) {
    return participant(kAnSid, QStringLiteral("an"), version, std::move(tracks));
}
sig::Participant binh(quint32 version, QList<sig::Track> tracks = {}) {
    return participant(kBinhSid, QStringLiteral("binh"), version, std::move(tracks));
}

// --- Connecting ----------------------------------------------------------------------------------

TEST_F(SignalMediaRoomTest, ConnectsToTheRtcAddressWithTheTokenAndJoins) {
    FakeSocketAttempt& s = startConnect();
    // The connect address is checked piece by piece; only the resume carries a sid.
    EXPECT_EQ(s.url.scheme(), "ws");
    EXPECT_EQ(s.url.path(), "/rtc");
    EXPECT_EQ(s.query("access_token"), kToken);
    EXPECT_EQ(s.query("auto_subscribe"), "1");
    EXPECT_EQ(s.query("protocol"), "9");
    EXPECT_EQ(s.query("reconnect"), "0");
    EXPECT_FALSE(QUrlQuery(s.url).hasQueryItem("sid"));
    EXPECT_EQ(room->connectionState(), ConnectionState::Connecting);
    EXPECT_FALSE(room->localParticipant());

    s.open();
    // Open alone does not finish the connect; the JoinResponse does.
    EXPECT_TRUE(connectResults.empty()); // open is not joined
    s.send(joinResponse({binh(3, {cameraTrack("TR_bc")}), an(2)}));

    // The state goes to connected before the connect result is reported.
    EXPECT_EQ(log, QStringList({"state:connecting", "state:connected", "connect:ok"}));
    EXPECT_EQ(room->connectionState(), ConnectionState::Connected);
    const std::optional<RoomParticipant> me = room->localParticipant();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->identity, "teacher-1");
    EXPECT_TRUE(me->isLocal);
    EXPECT_TRUE(me->permissions.allows(TrackSource::Camera));
    EXPECT_FALSE(me->permissions.allows(TrackSource::ScreenShare));
    // The server's order.
    EXPECT_EQ(identities(), QStringList({"binh", "an"}));
    EXPECT_EQ(room->remoteParticipantCount(), 2);
    const std::optional<RoomParticipant> binhNow = remote("binh");
    ASSERT_TRUE(binhNow);
    const TrackPublication* cam = binhNow->publication(TrackSource::Camera);
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->track, TrackHandle{"TR_bc"});
    // The side channel opens with the same token.
    ASSERT_EQ(side.count(), 1);
    // The engine's side channel opens only after the join.
    EXPECT_EQ(side.last().url.path(), "/edu/media-sim");
    EXPECT_EQ(side.last().query("access_token"), kToken);
}

TEST_F(SignalMediaRoomTest, ARefusedTokenRejectsTheConnectThenReportsTheLeave) {
    FakeSocketAttempt& s = startConnect();
    // A refusal during the join rejects the connect; it does not start a resume.
    s.refuse(401);

    ASSERT_EQ(connectResults.size(), 1u);
    ASSERT_TRUE(connectResults[0]);
    EXPECT_EQ(connectResults[0]->reason, DisconnectReason::JoinFailure);
    // The message names the HTTP status but not the token.
    EXPECT_TRUE(connectResults[0]->message.contains("401"));
    EXPECT_FALSE(connectResults[0]->message.contains(kToken));
    EXPECT_EQ(log, QStringList({"state:connecting", "state:disconnected", "connect:failed:JoinFailure", "left:JoinFailure"}));
    EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
    // The engine never started, so no side channel was opened.
    EXPECT_EQ(side.count(), 0);
}

TEST_F(SignalMediaRoomTest, ConnectFailuresRejectTheConnect) {
    struct Case {
        const char* name;
        std::function<void(FakeSocketAttempt&, vl::testing::FakeTime&)> play;
        DisconnectReason reason;
    };
    // Each case rejects the connect, and the last log line is the leave with the same reason.
    const Case cases[] = {
        {"unreachable", [](FakeSocketAttempt& s, auto&) { s.drop(); }, DisconnectReason::JoinFailure},
        {"closed before the join",
         [](FakeSocketAttempt& s, auto&) {
             s.open();
             s.drop();
         },
         DisconnectReason::JoinFailure},
        {"no join in 15 s",
         [](FakeSocketAttempt& s, auto& t) {
             s.open();
             t.advance(kJoinTimeoutMs);
         },
         DisconnectReason::JoinFailure},
        {"a leave instead of the join",
         [](FakeSocketAttempt& s, auto&) {
             s.open();
             s.send(sig::Leave{false, sig::DisconnectReason::RoomDeleted, sig::LeaveAction::Disconnect});
         },
         DisconnectReason::RoomDeleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new room for each case, with the log and the results cleared.
        make();
        log.clear();
        connectResults.clear();
        FakeSocketAttempt& s = startConnect();
        c.play(s, time);
        ASSERT_EQ(connectResults.size(), 1u);
        ASSERT_TRUE(connectResults[0]);
        EXPECT_EQ(connectResults[0]->reason, c.reason);
        EXPECT_EQ(log.last(), QStringLiteral("left:") + reasonName(c.reason));
        EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
        // The socket was either closed by the room or ended by the fake.
        EXPECT_TRUE(s.closedByClient || s.ended);
    }
}

TEST(SyntheticMediaRoomFactory, RoomsReachOnlyAdmittedHosts) {
    vl::testing::FakeTime time;
    QStringList asked;
    // The address check refuses every host, so connect fails before a socket exists.
    SyntheticMediaRoomFactory rooms(time.clock(), time, [&](const QUrl& url) {
        asked << url.host();
        return false;
    });
    std::unique_ptr<MediaRoom> room = rooms.create(RoomOptions{});
    EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
    std::optional<ConnectError> error;
    room->connect(QStringLiteral("wss://elsewhere.example"), kToken, [&](const std::optional<ConnectError>& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, DisconnectReason::JoinFailure);
    // The check saw the host once.
    EXPECT_EQ(asked, QStringList({"elsewhere.example"}));
}

TEST_F(SignalMediaRoomTest, AnAddressThatIsNotUsableRejectsTheConnect) {
    // The socket factory returns no socket, so openSocket fails and the connect is rejected
    // synchronously.
    sockets.failCreate = true;
    beginConnect();
    ASSERT_EQ(connectResults.size(), 1u);
    ASSERT_TRUE(connectResults[0]);
    EXPECT_EQ(connectResults[0]->reason, DisconnectReason::JoinFailure);
    EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
}

// --- Participants ----------------------------------------------------------------------------------

TEST_F(SignalMediaRoomTest, ParticipantUpdatesKeepOrderAndDropOlderVersions) {
    // an starts at version 2.
    FakeSocketAttempt& s = connected({an(2)});

    s.send(sig::ParticipantUpdate{{binh(1)}});
    EXPECT_EQ(log, QStringList({"joined:binh"}));
    EXPECT_EQ(identities(), QStringList({"an", "binh"}));

    // an's camera arrives with version 4, then a late version 3 without it.
    log.clear();
    // Version 4 applies; the late version 3 is older and dropped, so a single change is reported.
    s.send(sig::ParticipantUpdate{{an(4, {cameraTrack("TR_ac")})}});
    s.send(sig::ParticipantUpdate{{an(3)}});
    EXPECT_EQ(log, QStringList({"changed:an"}));
    EXPECT_TRUE(remote("an")->isCameraEnabled());

    // Muted by its owner.
    log.clear();
    s.send(sig::ParticipantUpdate{{an(5, {cameraTrack("TR_ac", true)})}});
    EXPECT_EQ(log, QStringList({"changed:an"}));
    EXPECT_FALSE(remote("an")->isCameraEnabled());
    EXPECT_TRUE(remote("an")->publication(TrackSource::Camera)->muted);

    // The same state again is no change.
    log.clear();
    // A newer version with the same state reports nothing.
    s.send(sig::ParticipantUpdate{{an(6, {cameraTrack("TR_ac", true)})}});
    EXPECT_TRUE(log.isEmpty());

    // A stale leave is ignored; the real one removes.
    s.send(sig::ParticipantUpdate{{gone(binh(1), 0), gone(an(1), 1)}});
    EXPECT_EQ(log, QStringList({"gone:binh"}));
    EXPECT_EQ(identities(), QStringList({"an"}));
    // an's last update carried version 6: the leave marked 1 did not remove it, and the leave
    // marked 7 does.
    s.send(sig::ParticipantUpdate{{gone(an(1), 7)}});
    EXPECT_EQ(identities(), QStringList());
}

// The same identity arriving with a new sid is a change, not a new participant.
TEST_F(SignalMediaRoomTest, ARejoinWithANewConnectionKeepsThePlaceAndIgnoresTheOldConnectionsLeave) {
    FakeSocketAttempt& s = connected({an(2), binh(2)});
    sig::Participant anAgain = participant(QStringLiteral("PA_an2"), QStringLiteral("an"), 1);
    s.send(sig::ParticipantUpdate{{anAgain}});
    // The leave for the old sid does not remove an.
    s.send(sig::ParticipantUpdate{{gone(an(2), 3)}});
    EXPECT_EQ(identities(), QStringList({"an", "binh"}));
    EXPECT_EQ(log, QStringList({"changed:an"}));
}

TEST_F(SignalMediaRoomTest, TheServerMutingATrackShows) {
    FakeSocketAttempt& s = connected({an(2, {microphoneTrack("TR_am")})});
    s.send(sig::MuteTrack{QStringLiteral("TR_am"), true});
    EXPECT_EQ(log, QStringList({"changed:an"}));
    EXPECT_FALSE(remote("an")->isMicrophoneEnabled());
}

TEST_F(SignalMediaRoomTest, SpeakersArriveAsChangesAndAreListedLoudestFirst) {
    FakeSocketAttempt& s = connected({an(2), binh(2)});
    // binh at 0.6 is listed before an at 0.3.
    s.send(sig::SpeakersChanged{{sig::Speaker{kAnSid, 0.3f, true}, sig::Speaker{kBinhSid, 0.6f, true}}});
    EXPECT_EQ(log, QStringList({"speakers:binh,an"}));
    EXPECT_TRUE(remote("an")->isSpeaking);

    log.clear();
    // PA_me is the local participant, listed as teacher-1; binh is no longer active and drops out.
    s.send(sig::SpeakersChanged{{sig::Speaker{kBinhSid, 0, false}, sig::Speaker{QStringLiteral("PA_me"), 0.9f, true}}});
    EXPECT_EQ(log, QStringList({"speakers:teacher-1,an"}));
    EXPECT_FALSE(remote("binh")->isSpeaking);
    EXPECT_TRUE(room->localParticipant()->isSpeaking);

    // Nothing new: no event.
    log.clear();
    s.send(sig::SpeakersChanged{{sig::Speaker{kBinhSid, 0, false}}});
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SignalMediaRoomTest, QualityIsReportedWhenItChanges) {
    FakeSocketAttempt& s = connected({an(2)});
    const sig::ConnectionQualityUpdate update{{sig::QualityInfo{kAnSid, sig::ConnectionQuality::Poor, 1.5f},
                                               sig::QualityInfo{QStringLiteral("PA_me"), sig::ConnectionQuality::Excellent, 4.8f}}};
    s.send(update);
    // One event per participant, in the update's order, the local one included.
    EXPECT_EQ(log, QStringList({"quality:an:poor", "quality:teacher-1:excellent"}));
    EXPECT_EQ(remote("an")->quality, ConnectionQuality::Poor);
    EXPECT_EQ(room->localParticipant()->quality, ConnectionQuality::Excellent);
    log.clear();
    s.send(update); // every 2 s, mostly the same
    EXPECT_TRUE(log.isEmpty());
}

// The listener disconnects inside the first joined event.
TEST_F(SignalMediaRoomTest, AListenerLeavingInsideAnEventStopsTheRestOfTheEvents) {
    FakeSocketAttempt& s = connected();
    bool done = false;
    MediaRoomListener l = recorder();
    l.participantConnected = [&](const QString& id) {
        log << "joined:" + id;
        room->setListener({});
        room->disconnect([&] { done = true; });
    };
    room->setListener(l);
    s.send(sig::ParticipantUpdate{{an(1), binh(1)}});
    // The epoch moved, so binh's joined event is never delivered.
    EXPECT_EQ(log, QStringList({"joined:an"}));
    EXPECT_TRUE(done);
    // The roster was cleared by the disconnect.
    EXPECT_EQ(room->remoteParticipantCount(), 0);
}

// --- Leaving ---------------------------------------------------------------------------------------

TEST_F(SignalMediaRoomTest, TheServersLeaveEndsTheRoomWithItsReason) {
    // Pairs of server reason and room reason; reasons the room has no name for map to Unknown.
    const std::pair<sig::DisconnectReason, DisconnectReason> cases[] = {
        {sig::DisconnectReason::DuplicateIdentity, DisconnectReason::DuplicateIdentity},
        {sig::DisconnectReason::ParticipantRemoved, DisconnectReason::ParticipantRemoved},
        {sig::DisconnectReason::RoomDeleted, DisconnectReason::RoomDeleted},
        {sig::DisconnectReason::ServerShutdown, DisconnectReason::ServerShutdown},
        {sig::DisconnectReason::RoomClosed, DisconnectReason::RoomClosed},
        {sig::DisconnectReason::StateMismatch, DisconnectReason::StateMismatch},
        {sig::DisconnectReason::Migration, DisconnectReason::Migration},
        {sig::DisconnectReason::UserRejected, DisconnectReason::Unknown},
        {sig::DisconnectReason::Unknown, DisconnectReason::Unknown},
    };
    for (const auto& [wire, expected] : cases) {
        SCOPED_TRACE(reasonName(expected));
        make();
        FakeSocketAttempt& s = connected({an(1, {cameraTrack("TR_ac")})});
        // The side channel is taken before the leave, to check that the leave closes it too.
        FakeSocketAttempt& sideChannel = side.last();
        s.send(sig::Leave{false, wire, sig::LeaveAction::Disconnect});
        EXPECT_EQ(log, QStringList({"state:disconnected", QStringLiteral("left:") + reasonName(expected)}));
        EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
        EXPECT_TRUE(s.closedByClient);
        EXPECT_TRUE(sideChannel.closedByClient);
        EXPECT_EQ(room->remoteParticipantCount(), 0);
        EXPECT_FALSE(room->localParticipant());
        // Nothing more is tried.
        const int attempts = sockets.count();
        // A minute later no resume has been tried.
        time.advance(60'000);
        EXPECT_EQ(sockets.count(), attempts);
    }
}

TEST_F(SignalMediaRoomTest, DisconnectSendsALeaveAndReportsAClientLeaveBeforeItsCompletion) {
    FakeSocketAttempt& s = connected({an(1)});
    bool done = false;
    room->disconnect([&] {
        log << "done";
        done = true;
    });
    // Exactly one leave was sent, marked as the client's own.
    const auto leaves = s.sentOf<sig::Leave>();
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].reason, sig::DisconnectReason::ClientInitiated);
    EXPECT_EQ(leaves[0].action, sig::LeaveAction::Disconnect);
    EXPECT_TRUE(s.closedByClient);
    // The leave is reported before the completion callback.
    EXPECT_EQ(log, QStringList({"state:disconnected", "left:ClientInitiated", "done"}));
    // A second disconnect completes at once and reports nothing.
    log.clear();
    // A second disconnect completes at once and reports nothing.
    room->disconnect([&] { log << "done"; });
    EXPECT_EQ(log, QStringList({"done"}));
}

TEST_F(SignalMediaRoomTest, DisconnectWhileConnectingCancelsTheConnect) {
    FakeSocketAttempt& s = startConnect();
    s.open();
    room->disconnect([&] { log << "done"; });
    ASSERT_EQ(connectResults.size(), 1u);
    ASSERT_TRUE(connectResults[0]);
    // The pending connect is answered with ClientInitiated.
    EXPECT_EQ(connectResults[0]->reason, DisconnectReason::ClientInitiated);
    EXPECT_EQ(log.last(), "done");
    EXPECT_TRUE(s.sentOf<sig::Leave>().empty()); // not joined: nothing to leave
    // A join arriving on the old socket is ignored, because its generation has passed.
    s.send(joinResponse());
    EXPECT_EQ(connectResults.size(), 1u);
    EXPECT_FALSE(room->localParticipant());
}

TEST_F(SignalMediaRoomTest, DestroyingTheRoomDropsPendingCallbacksWithoutALeave) {
    FakeSocketAttempt& s = startConnect();
    s.open();
    // Destroying the room answers no pending connect and sends no leave.
    room.reset();
    EXPECT_TRUE(connectResults.empty());
    EXPECT_TRUE(s.sentOf<sig::Leave>().empty());
    EXPECT_FALSE(s.alive);
}

// --- Keepalive and resume --------------------------------------------------------------------------

TEST_F(SignalMediaRoomTest, PingsAtTheServersIntervalAndResumesWhenPongsStop) {
    // Pings every 5 s, and 15 s without a pong counts as a lost connection.
    FakeSocketAttempt& s = connected({an(1)}, 5, 15);
    time.advance(5'000);
    auto pings = s.sentOf<sig::Ping>();
    ASSERT_EQ(pings.size(), 1u);
    // The ping carries the wall-clock time it was sent.
    EXPECT_EQ(pings[0].timestamp, time.clock().wallMs());
    time.advance(20);
    s.send(sig::Pong{pings[0].timestamp, 0});
    time.advance(5'000);
    pings = s.sentOf<sig::Ping>();
    ASSERT_EQ(pings.size(), 2u);
    // The pong came 20 ms after the ping, and the next ping reports that as its rtt.
    EXPECT_EQ(pings[1].rtt, 20);

    // Pongs keep it alive: 15 s after the last one without another, the connection counts as lost.
    time.advance(9'999);
    EXPECT_EQ(room->connectionState(), ConnectionState::Connected);
    time.advance(1);
    EXPECT_EQ(room->connectionState(), ConnectionState::SignalReconnecting);
    EXPECT_EQ(log, QStringList({"state:signalReconnecting"}));
    EXPECT_TRUE(s.closedByClient);
    // The first resume attempt starts at once.
    ASSERT_EQ(sockets.count(), 2);
    FakeSocketAttempt& resume = sockets.last();
    EXPECT_EQ(resume.query("reconnect"), "1");
    EXPECT_EQ(resume.query("sid"), "PA_me");
    EXPECT_EQ(resume.query("access_token"), kToken);

    resume.open();
    EXPECT_EQ(log, QStringList({"state:signalReconnecting", "state:connected", "reconnected"}));
    // The same participant: everything known is kept, and the keepalive runs on the new socket.
    EXPECT_EQ(identities(), QStringList({"an"}));
    time.advance(5'000);
    // The keepalive now pings on the new socket.
    EXPECT_EQ(resume.sentOf<sig::Ping>().size(), 1u);
    resume.send(sig::ParticipantUpdate{{binh(1)}});
    EXPECT_EQ(identities(), QStringList({"an", "binh"}));
}

TEST_F(SignalMediaRoomTest, AResumeThatKeepsFailingLeavesTheRoomAfterTwentySeconds) {
    FakeSocketAttempt& s = connected({an(1)});
    s.drop();
    ASSERT_EQ(sockets.count(), 2);
    // The first resume starts together with the drop.
    sockets.last().drop(); // the first resume fails
    EXPECT_EQ(room->connectionState(), ConnectionState::SignalReconnecting);
    time.advance(299);
    EXPECT_EQ(sockets.count(), 2);
    time.advance(1);
    // The second attempt starts 300 ms after the first one failed.
    ASSERT_EQ(sockets.count(), 3); // the second, 300 ms later
    EXPECT_EQ(sockets.last().query("reconnect"), "1");
    sockets.last().drop(); // fails too; later attempts hang until they are cut
    // 300 plus the window minus 301 is one millisecond short of the window.
    time.advance(kResumeWindowMs - 300 - 1);
    EXPECT_EQ(room->connectionState(), ConnectionState::SignalReconnecting);
    EXPECT_GT(sockets.count(), 3);
    // The window runs out exactly kResumeWindowMs after the drop, and the room is left with
    // SignalClose.
    time.advance(1);
    EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
    EXPECT_EQ(log.last(), "left:SignalClose");
    const int attempts = sockets.count();
    // Nothing is retried after leaving.
    time.advance(60'000);
    EXPECT_EQ(sockets.count(), attempts);
}

TEST_F(SignalMediaRoomTest, AResumeTheServerRefusesLeavesAtOnce) {
    FakeSocketAttempt& s = connected();
    s.drop();
    // A status below 500 refuses the resume, so the room is left without another attempt.
    sockets.last().refuse(401);
    EXPECT_EQ(room->connectionState(), ConnectionState::Disconnected);
    EXPECT_EQ(log, QStringList({"state:signalReconnecting", "state:disconnected", "left:SignalClose"}));
}

TEST_F(SignalMediaRoomTest, AResumeTheServerCannotTakeYetIsTriedAgain) {
    FakeSocketAttempt& s = connected();
    s.drop();
    ASSERT_EQ(sockets.count(), 2);
    // 503 means the server is unavailable for now, so another attempt follows 300 ms later.
    sockets.last().refuse(503);
    EXPECT_EQ(room->connectionState(), ConnectionState::SignalReconnecting);
    time.advance(300);
    ASSERT_EQ(sockets.count(), 3);
    EXPECT_EQ(sockets.last().query("reconnect"), "1");
    sockets.last().open();
    EXPECT_EQ(room->connectionState(), ConnectionState::Connected);
    EXPECT_FALSE(log.contains("left:SignalClose"));
}

TEST_F(SignalMediaRoomTest, TheServerAskingToResumeResumes) {
    FakeSocketAttempt& s = connected();
    // A leave asking to resume starts the resume at once instead of leaving.
    s.send(sig::Leave{true, sig::DisconnectReason::Migration, sig::LeaveAction::Resume});
    EXPECT_EQ(room->connectionState(), ConnectionState::SignalReconnecting);
    ASSERT_EQ(sockets.count(), 2);
    EXPECT_EQ(sockets.last().query("reconnect"), "1");
}

TEST_F(SignalMediaRoomTest, AResumeUsesTheRefreshedTokenAndAJoinOnItSyncsTheRoom) {
    FakeSocketAttempt& s = connected({an(1), binh(1)});
    const QString refreshed = QStringLiteral("tok.second-SECRET");
    s.send(sig::RefreshToken{refreshed});
    s.drop();
    FakeSocketAttempt& resume = sockets.last();
    // The resume address carries the refreshed token.
    EXPECT_EQ(resume.query("access_token"), refreshed);
    resume.open();
    log.clear();
    // The server may describe the room afresh: binh left meanwhile and chi came.
    resume.send(joinResponse({an(1), participant("PA_chi", "chi", 1)}));
    EXPECT_EQ(log, QStringList({"gone:binh", "joined:chi"}));
    EXPECT_EQ(identities(), QStringList({"an", "chi"}));
    // The side channel reconnects with the new token too.
    side.last().drop();
    // The engine reconnects its side channel with the refreshed token.
    time.advance(2'000);
    EXPECT_EQ(side.last().query("access_token"), refreshed);
}

TEST_F(SignalMediaRoomTest, TheTokenNeverReachesTheLog) {
    // Debug logging is turned on for the run and reset before the checks.
    QLoggingCategory::setFilterRules(QStringLiteral("velinora.*.debug=true"));
    bridge::testing::LogCapture capture;
    const QString refreshed = QStringLiteral("tok.refreshed-SECRET");
    FakeSocketAttempt& s = connected({an(1)});
    s.send(sig::RefreshToken{refreshed});
    // The run covers a refresh, a failed resume, a successful one, a side channel reconnect, a
    // disconnect and a refused connect.
    s.drop();
    sockets.last().drop();
    time.advance(300);
    sockets.last().open();
    side.last().drop();
    time.advance(2'000);
    room->disconnect({});
    make();
    startConnect().refuse(401);
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(capture.lines().isEmpty());
    const QString text = capture.text();
    // Neither the token nor the query key may show up in any captured line.
    EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
    EXPECT_FALSE(text.contains("access_token")) << text.toStdString();
}

// --- Receiving video -------------------------------------------------------------------------------

TEST_F(SignalMediaRoomTest, ReceptionFollowsTheSinksAndTheApplicationsWish) {
    // an's microphone is excluded from video reception.
    FakeSocketAttempt& s = connected({an(1, {cameraTrack("TR_ac"), microphoneTrack("TR_am")}), binh(1, {cameraTrack("TR_bc")})});
    // Adaptive stream: nothing shown yet, so both cameras are paused, in one message.
    auto settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_TRUE(settings[0].disabled);
    // With the adaptive stream, nothing shown means paused, and both cameras go in one message.
    EXPECT_EQ(settings[0].trackSids, QStringList({"TR_ac", "TR_bc"}));

    QVideoSink tile;
    // A 320×180 sink enables the track at that size with Low quality.
    room->attachVideo(TrackHandle{"TR_ac"}, &tile, QSize(320, 180));
    time.advance(0);
    settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings[1].trackSids, QStringList({"TR_ac"}));
    EXPECT_FALSE(settings[1].disabled);
    EXPECT_EQ(settings[1].width, 320u);
    EXPECT_EQ(settings[1].height, 180u);
    EXPECT_EQ(settings[1].quality, sig::VideoQuality::Low);

    room->receiveVideo("an", false);
    time.advance(0);
    settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_TRUE(settings[2].disabled);
    EXPECT_EQ(settings[2].trackSids, QStringList({"TR_ac"}));

    // Resizing a track turned off asks for nothing.
    room->attachVideo(TrackHandle{"TR_ac"}, &tile, QSize(640, 360));
    time.advance(0);
    EXPECT_EQ(s.sentOf<sig::UpdateTrackSettings>().size(), 3u);

    room->receiveVideo("an", true);
    time.advance(0);
    settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_FALSE(settings[3].disabled);
    EXPECT_EQ(settings[3].height, 360u);
    // Turned on again at 640×360, the track is asked for at Medium quality.
    EXPECT_EQ(settings[3].quality, sig::VideoQuality::Medium);

    // The tile goes away: paused again.
    room->detachVideo(TrackHandle{"TR_ac"}, &tile);
    time.advance(0);
    settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 5u);
    EXPECT_TRUE(settings[4].disabled);
}

TEST_F(SignalMediaRoomTest, WithoutTheAdaptiveStreamOnlyTheApplicationTurnsReceptionOff) {
    RoomOptions options;
    options.adaptiveStream = false;
    make(options);
    FakeSocketAttempt& s = connected({an(1, {cameraTrack("TR_ac")})});
    // Without the adaptive stream nothing is paused at the join.
    EXPECT_TRUE(s.sentOf<sig::UpdateTrackSettings>().empty());
    room->receiveVideo("an", false);
    // An unknown identity changes nothing.
    room->receiveVideo("nobody", false);
    time.advance(0);
    room->receiveVideo("an", true);
    time.advance(0);
    const auto settings = s.sentOf<sig::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_TRUE(settings[0].disabled);
    EXPECT_EQ(settings[0].trackSids, QStringList({"TR_ac"}));
    EXPECT_FALSE(settings[1].disabled);
    // Without a sink size, width is zero.
    EXPECT_EQ(settings[1].width, 0u);
}

TEST_F(SignalMediaRoomTest, ReceptionSettingsAreToldAgainOnTheResumedConnection) {
    RoomOptions options;
    options.adaptiveStream = false;
    make(options);
    FakeSocketAttempt& s = connected({an(1, {cameraTrack("TR_ac")})});
    room->receiveVideo("an", false);
    time.advance(0);
    s.drop();
    // The drop retired s, and the first resume attempt opened right away.
    FakeSocketAttempt& resume = sockets.last();
    resume.open();
    time.advance(0);
    const auto settings = resume.sentOf<sig::UpdateTrackSettings>();
    // The off state is sent again on the new socket because the sent settings were forgotten.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_TRUE(settings[0].disabled);
}

// --- Publishing ------------------------------------------------------------------------------------

struct EnableResult {
    bool called = false;
    std::optional<MediaError> error;
};

// Captures the result by reference, so it has to outlive the call.
EnableDone recordInto(EnableResult& r) {
    return [&r](const std::optional<MediaError>& e) {
        r.called = true;
        r.error = e;
    };
}

TEST_F(SignalMediaRoomTest, TheFirstEnablePublishesAndLaterOnesMute) {
    FakeSocketAttempt& s = connected();
    EnableResult first;
    room->setMicrophoneEnabled(true, QString(), recordInto(first));
    auto adds = s.sentOf<sig::AddTrack>();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].kind, sig::TrackKind::Audio);
    EXPECT_EQ(adds[0].source, sig::TrackSource::Microphone);
    EXPECT_FALSE(adds[0].disableDtx);
    EXPECT_FALSE(adds[0].disableRed);
    EXPECT_FALSE(first.called); // until the server confirms
    EXPECT_FALSE(room->localParticipant()->publication(TrackSource::Microphone));

    sig::Track published = microphoneTrack("TR_mine");
    // The confirmation is matched by the cid the AddTrack carried.
    s.send(sig::TrackPublished{adds[0].cid, published});
    EXPECT_TRUE(first.called);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(log, QStringList({"changed:teacher-1"}));
    EXPECT_TRUE(room->localParticipant()->isMicrophoneEnabled());
    EXPECT_EQ(room->localParticipant()->publication(TrackSource::Microphone)->track, TrackHandle{"TR_mine"});

    EnableResult off, on;
    room->setMicrophoneEnabled(false, QString(), recordInto(off));
    room->setMicrophoneEnabled(true, QStringLiteral("usb-mic"), recordInto(on));
    // Once the track is published, toggling it only mutes and unmutes, and the call completes at
    // once.
    EXPECT_TRUE(off.called && !off.error);
    EXPECT_TRUE(on.called && !on.error);
    EXPECT_EQ(s.sentOf<sig::AddTrack>().size(), 1u);
    const auto mutes = s.sentOf<sig::MuteTrack>();
    ASSERT_EQ(mutes.size(), 2u);
    EXPECT_EQ(mutes[0], (sig::MuteTrack{"TR_mine", true}));
    EXPECT_EQ(mutes[1], (sig::MuteTrack{"TR_mine", false}));
    // The same wish again sends nothing.
    room->setMicrophoneEnabled(true, QStringLiteral("usb-mic"), {});
    EXPECT_EQ(s.sentOf<sig::MuteTrack>().size(), 2u);
}

TEST_F(SignalMediaRoomTest, ACameraSwitchedOffWhilePublishingEndsUpMuted) {
    FakeSocketAttempt& s = connected();
    EnableResult on, off;
    room->setCameraEnabled(true, QString(), recordInto(on));
    room->setCameraEnabled(false, QString(), recordInto(off));
    // The off call completes without waiting for the confirmation.
    EXPECT_TRUE(off.called);
    const auto adds = s.sentOf<sig::AddTrack>();
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].kind, sig::TrackKind::Video);
    EXPECT_EQ(adds[0].width, 640u);
    EXPECT_EQ(adds[0].height, 360u);
    s.send(sig::TrackPublished{adds[0].cid, cameraTrack("TR_cam")});
    EXPECT_TRUE(on.called && !on.error);
    // The confirmation arrives after the camera was switched off, so the track is muted at once.
    EXPECT_EQ(s.sentOf<sig::MuteTrack>(), std::vector<sig::MuteTrack>({{"TR_cam", true}}));
    EXPECT_FALSE(room->localParticipant()->isCameraEnabled());
}

TEST_F(SignalMediaRoomTest, PublishingFailsWhenNotAllowedNotConnectedOrNotConfirmed) {
    EnableResult early;
    room->setCameraEnabled(true, QString(), recordInto(early));
    ASSERT_TRUE(early.called && early.error);
    // Before any connect, enabling fails as not connected.
    EXPECT_EQ(early.error->code, kNotConnected);

    FakeSocketAttempt& s = connected();
    EnableResult share;
    // The server takes the camera away.
    sig::Participant me = joinResponse().participant;
    me.version = 2;
    me.permission->canPublishSources = {sig::TrackSource::Microphone};
    // A newer version of the local participant removes the camera from its allowed sources.
    s.send(sig::ParticipantUpdate{{me}});
    room->setCameraEnabled(true, QString(), recordInto(share));
    ASSERT_TRUE(share.called && share.error);
    EXPECT_EQ(share.error->code, kNotAllowed);
    EXPECT_TRUE(share.error->name.isEmpty());

    EnableResult unconfirmed;
    room->setMicrophoneEnabled(true, QString(), recordInto(unconfirmed));
    time.advance(kPublishTimeoutMs - 1);
    EXPECT_FALSE(unconfirmed.called);
    s.send(sig::Pong{}); // keep the connection
    time.advance(1);
    ASSERT_TRUE(unconfirmed.called && unconfirmed.error);
    EXPECT_EQ(unconfirmed.error->code, kPublishTimeout);
    // Its confirmation coming late keeps that track muted.
    s.send(sig::TrackPublished{s.sentOf<sig::AddTrack>()[0].cid, microphoneTrack("TR_late")});
    EXPECT_EQ(s.sentOf<sig::MuteTrack>(), std::vector<sig::MuteTrack>({{"TR_late", true}}));
    EXPECT_FALSE(room->localParticipant()->publication(TrackSource::Microphone));
    // The next enable publishes again.
    room->setMicrophoneEnabled(true, QString(), {});
    EXPECT_EQ(s.sentOf<sig::AddTrack>().size(), 2u);
}

TEST_F(SignalMediaRoomTest, AnUnpublishedTrackIsPublishedAgainByTheNextEnable) {
    FakeSocketAttempt& s = connected();
    room->setMicrophoneEnabled(true, QString(), {});
    s.send(sig::TrackPublished{s.sentOf<sig::AddTrack>()[0].cid, microphoneTrack("TR_mine")});
    s.send(sig::MuteTrack{"TR_mine", true}); // the server muted it
    EXPECT_FALSE(room->localParticipant()->isMicrophoneEnabled());
    // After the server unpublishes the track, the next enable sends a new AddTrack.
    s.send(sig::TrackUnpublished{"TR_mine"});
    EXPECT_FALSE(room->localParticipant()->publication(TrackSource::Microphone));
    room->setMicrophoneEnabled(true, QString(), {});
    EXPECT_EQ(s.sentOf<sig::AddTrack>().size(), 2u);
}

TEST_F(SignalMediaRoomTest, LeavingFailsACallWaitingForItsTrack) {
    FakeSocketAttempt& s = connected();
    EnableResult waiting;
    room->setMicrophoneEnabled(true, QString(), recordInto(waiting));
    // The server's leave tears the room down, and teardown fails the waiting enable.
    s.send(sig::Leave{false, sig::DisconnectReason::ParticipantRemoved, sig::LeaveAction::Disconnect});
    ASSERT_TRUE(waiting.called && waiting.error);
    EXPECT_EQ(waiting.error->code, kUnpublished);
}

TEST_F(SignalMediaRoomTest, AfterAResumeTheMuteStateIsToldAgain) {
    FakeSocketAttempt& s = connected();
    room->setCameraEnabled(true, QString(), {});
    s.send(sig::TrackPublished{s.sentOf<sig::AddTrack>()[0].cid, cameraTrack("TR_cam")});
    s.drop();
    // send drops the mute while the room is Resuming.
    room->setCameraEnabled(false, QString(), {}); // while the connection is down
    FakeSocketAttempt& resume = sockets.last();
    resume.open();
    // On the resumed socket the publisher sends the mute state again and publishes nothing new.
    EXPECT_EQ(resume.sentOf<sig::MuteTrack>(), std::vector<sig::MuteTrack>({{"TR_cam", true}}));
    EXPECT_TRUE(resume.sentOf<sig::AddTrack>().empty());
}

} // namespace
} // namespace vl::room
