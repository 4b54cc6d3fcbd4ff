/*
 * Tests `MediaRoomComponent` against a fake room factory and fake time. The fixture records every
 * `left` event and counts every `viewChanged`. Each test drives connects, disconnects, state
 * changes and time, then checks the view, the calls made on the fake rooms and the reported
 * leaves. The cases cover room options and address resolution, the order of room swaps, rejected
 * connects, reported reasons and lost moments, the 60 s watchdog and the lost hint. They also
 * cover the count check, camera reception, the logging level of client errors, and closing.
 */
#include "room/media/media_room_component.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "room/media/testing/fake_media_room.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using testing::FakeMediaRoom;
using testing::FakeMediaRoomFactory;

// One recorded `left` event; the defaulted equality lets whole vectors be compared with
// `EXPECT_EQ`.
struct Left {
    LeaveReason reason;
    std::optional<qint64> lostSince;
    bool operator==(const Left&) const = default;
};

// Lets gtest print a `Left` in failure messages; "-" stands for no lost moment.
void PrintTo(const Left& l, std::ostream* os) {
    *os << leaveReasonName(l.reason) << " since " << (l.lostSince ? std::to_string(*l.lostSince) : "-");
}

// Builds a remote participant whose name is its identity in upper case. With a camera sid, it also
// gets one camera publication whose track id is the sid followed by "_T".
RoomParticipant remote(const char* id, const char* cameraSid = nullptr) {
    RoomParticipant p;
    p.identity = QString::fromUtf8(id);
    p.name = QString::fromUtf8(id).toUpper();
    if (cameraSid) {
        TrackPublication cam;
        cam.sid = QString::fromUtf8(cameraSid);
        cam.source = TrackSource::Camera;
        cam.track = {cam.sid + "_T"};
        p.publications.push_back(cam);
    }
    return p;
}

class MediaRoomComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        component.setEvents({[this](LeaveReason r, std::optional<qint64> since) { lefts.push_back({r, since}); },
                             [this] { ++redraws; }});
    }

    qint64 now() { return time.clock().monotonicMs(); }

    // Connects `token` and completes the connect.
    FakeMediaRoom& connected(const char* token = "tok-1") {
        component.setConnection(RoomConnection{"wss://media.example/rtc", token});
        FakeMediaRoom& room = *rooms.last();
        room.completeConnect();
        return room;
    }

    vl::testing::FakeTime time;
    FakeMediaRoomFactory rooms;
    // Declared after `time` and `rooms`, since members are built in order and the component keeps
    // references to both. The origin resolves path-only signalling addresses.
    MediaRoomComponent component{rooms, time.clock(), time, QUrl("http://127.0.0.1:58081/edu/graphql")};
    std::vector<Left> lefts;
    int redraws = 0;
};

TEST_F(MediaRoomComponentTest, ConnectsWithTheRoomOptionsAndStartsAudio) {
    EXPECT_EQ(component.view().state, RoomState::Idle);
    // A path-only address, resolved against the component's origin.
    component.setConnection(RoomConnection{"/rtc", "tok-1"});
    ASSERT_EQ(rooms.created(), 1);
    FakeMediaRoom& room = *rooms.room(0);
    EXPECT_EQ(room.options(), RoomOptions{});
    EXPECT_TRUE(room.options().adaptiveStream && room.options().dynacast && !room.options().disconnectOnPageLeave &&
                room.options().simulcast && room.options().red && room.options().dtx);
    // The http origin becomes a ws address, with the given path replacing the origin's path.
    EXPECT_EQ(room.url, "ws://127.0.0.1:58081/rtc");
    EXPECT_EQ(room.token, "tok-1");
    EXPECT_EQ(component.view().state, RoomState::Connecting);
    // Audio waits for the connect to complete.
    EXPECT_EQ(room.startAudioCalls, 0);

    room.addRemote(remote("a"));
    room.completeConnect();
    EXPECT_EQ(component.view().state, RoomState::Connected);
    EXPECT_EQ(room.startAudioCalls, 1) << "the press that entered the class starts audio";
    ASSERT_TRUE(component.view().local);
    EXPECT_EQ(component.view().remotes.size(), 1u);
    EXPECT_EQ(component.view().room, &room);

    // Blocked audio: the view offers "play again", every press starts audio at once.
    room.setCanPlayback(false);
    EXPECT_TRUE(component.view().audioBlocked);
    component.startAudio();
    component.startAudio();
    // One start from the connect plus one for each of the two presses.
    EXPECT_EQ(room.startAudioCalls, 3);
    room.setCanPlayback(true);
    EXPECT_FALSE(component.view().audioBlocked);

    // The same pair again changes nothing.
    component.setConnection(RoomConnection{"/rtc", "tok-1"});
    EXPECT_EQ(rooms.created(), 1);
    EXPECT_EQ(room.disconnectCalls, 0);
    EXPECT_TRUE(lefts.empty());
}

// Two connection changes in quick succession never leave the new room connecting before the old
// one has disconnected.
TEST_F(MediaRoomComponentTest, ANewRoomConnectsOnlyAfterTheOldOneDisconnected) {
    // Disconnects stay pending until `completeDisconnect` is called.
    rooms.holdDisconnect = true;
    FakeMediaRoom& first = connected("tok-1");
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-2"});
    // tok-3 overtakes tok-2 while the first room is still disconnecting, so no room is ever
    // created for tok-2.
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-3"});
    EXPECT_EQ(first.disconnectCalls, 1);
    EXPECT_FALSE(first.hasListener()) << "nothing of the old room reaches the view any more";
    EXPECT_EQ(rooms.created(), 1);
    EXPECT_EQ(component.view().state, RoomState::Connecting);
    EXPECT_EQ(component.view().room, nullptr);

    first.completeDisconnect();
    ASSERT_EQ(rooms.created(), 2) << "tok-2 was overtaken before it had a room";
    EXPECT_EQ(rooms.room(1)->token, "tok-3");
    EXPECT_EQ(rooms.room(1)->connectCalls, 1);
    // Runs the zero-delay reaper, which destroys the first room.
    time.advance(0);
    EXPECT_EQ(rooms.alive(), 1) << "the old room is dropped once its disconnect completed";
    EXPECT_TRUE(lefts.empty()) << "a leave of our own is never reported";

    // None means leave.
    component.setConnection(std::nullopt);
    EXPECT_EQ(rooms.room(1)->disconnectCalls, 1);
    EXPECT_EQ(component.view().state, RoomState::Idle);
    rooms.room(1)->completeDisconnect();
    EXPECT_EQ(rooms.created(), 2);
    EXPECT_TRUE(lefts.empty());
}

TEST_F(MediaRoomComponentTest, ARejectedConnectFailsAndIsReportedOnce) {
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-1"});
    FakeMediaRoom& room = *rooms.last();
    // JoinFailure is expected to be reported as Other.
    room.rejectConnect(DisconnectReason::JoinFailure);
    EXPECT_EQ(component.view().state, RoomState::Failed);
    EXPECT_FALSE(component.view().local);
    EXPECT_EQ(component.view().room, nullptr);
    EXPECT_EQ(lefts, (std::vector<Left>{{LeaveReason::Other, std::nullopt}}));
    // The reaper counts too, and it is not running here.
    EXPECT_EQ(time.activeTimers(), 0) << "no watchdog or count check for a failed room";

    // A connect cancelled by our own leave is not a failure.
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-2"});
    FakeMediaRoom& next = *rooms.last();
    component.setConnection(std::nullopt);
    // The rejection arrives after our own leave, so `connectDone` finds the room no longer current
    // and ignores it.
    next.rejectConnect(DisconnectReason::ClientInitiated);
    EXPECT_EQ(component.view().state, RoomState::Idle);
    EXPECT_EQ(lefts.size(), 1u);
}

TEST_F(MediaRoomComponentTest, DisconnectsAreReportedWithTheLostMomentAfterAReconnection) {
    const struct {
        DisconnectReason reason;
        bool reconnectingFirst;
        std::optional<LeaveReason> reported;
    } cases[] = {
        {DisconnectReason::ParticipantRemoved, false, LeaveReason::Removed},
        {DisconnectReason::DuplicateIdentity, false, LeaveReason::Duplicate},
        {DisconnectReason::RoomDeleted, false, LeaveReason::RoomDeleted},
        {DisconnectReason::SignalClose, true, LeaveReason::Other},
        {DisconnectReason::Unknown, true, LeaveReason::Other},
        {DisconnectReason::ClientInitiated, true, std::nullopt},
    };
    // A fresh token per case makes each `connected` call leave the previous room and open a new
    // one.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.reason));
        lefts.clear();
        FakeMediaRoom& room = connected(QByteArray::number(++n).constData());
        qint64 lostAt = 0;
        if (c.reconnectingFirst) {
            lostAt = now();
            room.setState(ConnectionState::Reconnecting);
            // 20 s of reconnecting stays below the 60 s watchdog, so the disconnect, not the
            // watchdog, ends the room.
            time.advance(20'000);
        }
        room.drop(c.reason);
        EXPECT_EQ(component.view().state, RoomState::Disconnected);
        if (!c.reported) {
            EXPECT_TRUE(lefts.empty());
            continue;
        }
        ASSERT_EQ(lefts.size(), 1u);
        EXPECT_EQ(lefts[0].reason, *c.reported);
        EXPECT_EQ(lefts[0].lostSince, c.reconnectingFirst ? std::optional<qint64>(lostAt) : std::nullopt);
    }
}

TEST_F(MediaRoomComponentTest, ReconnectingFor59SecondsKeepsTheRoomAnd60LeavesAsLost) {
    FakeMediaRoom& room = connected();
    room.setState(ConnectionState::Reconnecting);
    // 30 s plus 29 s across two reconnecting states, then Connected: the watchdog never reaches 60
    // s, even during the 120 s that follow.
    time.advance(30'000);
    room.setState(ConnectionState::SignalReconnecting);
    time.advance(29'000);
    room.setState(ConnectionState::Connected);
    time.advance(120'000);
    EXPECT_TRUE(lefts.empty());
    EXPECT_EQ(room.disconnectCalls, 0);

    const qint64 lostAt = now();
    room.setState(ConnectionState::Reconnecting);
    EXPECT_EQ(component.view().state, RoomState::Reconnecting);
    time.advance(59'999);
    EXPECT_TRUE(lefts.empty());
    // 59 999 ms plus 1 ms makes exactly 60 s, and the watchdog fires.
    time.advance(1);
    EXPECT_EQ(lefts, (std::vector<Left>{{LeaveReason::Lost, lostAt}}));
    // Left, and gone once its disconnect completed (the room object itself no longer exists).
    EXPECT_EQ(rooms.alive(), 0);
    EXPECT_EQ(component.view().state, RoomState::Disconnected);
    // The lost leave opened the leave window.
    EXPECT_TRUE(component.leaving());

    // The old token's room is not connected again.
    time.advance(10'000);
    EXPECT_EQ(rooms.created(), 1);
    EXPECT_EQ(lefts.size(), 1u);
    EXPECT_FALSE(component.leaving()) << "the leave window is 10 s";
}

TEST_F(MediaRoomComponentTest, AnOutsideHintMovesTheLostMomentBackBy15SecondsAtMost) {
    FakeMediaRoom& room = connected();
    const qint64 start = now();
    room.setState(ConnectionState::Reconnecting);
    // The hint lies 20 s back, but the lost moment moves back 15 s at most. The leave therefore
    // comes at 45 s instead of 60 s.
    component.setLostHint(start - 20'000);
    time.advance(44'999);
    EXPECT_TRUE(lefts.empty());
    time.advance(1);
    EXPECT_EQ(lefts, (std::vector<Left>{{LeaveReason::Lost, start - 15'000}}));
}

TEST_F(MediaRoomComponentTest, TheCountCheckCatchesMissedJoinsAndLeaves) {
    FakeMediaRoom& room = connected();
    const int before = redraws;
    // Added without an event, so only the count check can pick it up.
    room.addRemote(remote("a"), false);
    time.advance(1'499);
    EXPECT_TRUE(component.view().remotes.empty());
    EXPECT_EQ(redraws, before);
    // The tick at 1.5 s finds one remote against the zero drawn and redraws once.
    time.advance(1);
    ASSERT_EQ(component.view().remotes.size(), 1u);
    EXPECT_EQ(redraws, before + 1);

    // Same count, other person: the count check cannot tell, the next event redraws.
    room.removeRemote("a", false);
    room.addRemote(remote("b"), false);
    time.advance(3'000);
    EXPECT_EQ(redraws, before + 1);
    EXPECT_EQ(component.view().remotes[0].identity, "a");
    // A quality event redraws and reveals the swap.
    room.setQuality("b", ConnectionQuality::Excellent);
    EXPECT_EQ(component.view().remotes[0].identity, "b");
    EXPECT_EQ(component.view().remotes[0].quality, 3);

    room.removeRemote("b", false);
    time.advance(1'500);
    EXPECT_TRUE(component.view().remotes.empty());
}

TEST_F(MediaRoomComponentTest, CameraReceptionFollowsTheWantedSet) {
    FakeMediaRoom& room = connected();
    room.addRemote(remote("a", "CAM_A"));
    room.addRemote(remote("b", "CAM_B"));
    // Only "a" is wanted, so just "b" gets a turn-off call.
    component.setReceiveVideo([](const QString& id) { return id == "a"; });
    using Calls = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(room.receiveVideoCalls, (Calls{{"b", false}}));
    // A speaker event and a count tick both redraw, but the plan has no new differences to send.
    room.setSpeakers({"a"});
    time.advance(1'500);
    EXPECT_EQ(room.receiveVideoCalls.size(), 1u) << "only differences are sent";
    // An empty function wants all, so "b" is lifted again.
    component.setReceiveVideo({});
    EXPECT_EQ(room.receiveVideoCalls, (Calls{{"b", false}, {"b", true}}));
}

// Warnings and errors written while it lives (debug lines may be filtered out by the
// environment, so the test counts what must not be loud).
class LoudLines {
public:
    // Captures through a plain function, hence the static list; the previous handler comes back in
    // the destructor.
    LoudLines() { previous_ = qInstallMessageHandler(&LoudLines::handle); }
    ~LoudLines() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug and info lines are skipped, since the environment may filter them anyway.
        if (type != QtDebugMsg && type != QtInfoMsg) lines() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(MediaRoomComponentTest, AClosedDataChannelIsAnErrorOnlyOutsideALeave) {
    LoudLines loud;
    LoudLines::lines().clear();
    const QString closed = "publisher data channel closed unexpectedly";
    FakeMediaRoom& room = connected();
    // Outside any leave, the closed data channel is logged as a warning.
    room.reportClientError(closed);
    ASSERT_EQ(LoudLines::lines().size(), 1);
    EXPECT_TRUE(LoudLines::lines()[0].startsWith("[room] media client error: publisher data channel"));

    // A room change is a leave started here: the new room's report within 10 s is expected.
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-2"});
    rooms.last()->reportClientError(closed);
    EXPECT_EQ(LoudLines::lines().size(), 1);
    rooms.last()->reportClientError("could not publish track");
    EXPECT_EQ(LoudLines::lines().size(), 2) << "other errors stay errors";
    // After 10 s the window is over, and the same message is loud again.
    time.advance(10'000);
    rooms.last()->reportClientError(closed);
    EXPECT_EQ(LoudLines::lines().size(), 3);
}

TEST_F(MediaRoomComponentTest, ClosingLeavesAndReportsNothingMore) {
    rooms.holdDisconnect = true;
    FakeMediaRoom& room = connected();
    // Reconnecting arms the watchdog, and `close` must cancel it.
    room.setState(ConnectionState::Reconnecting);
    component.close();
    EXPECT_EQ(room.disconnectCalls, 1);
    EXPECT_EQ(component.view().state, RoomState::Idle);
    // Well past 60 s, no lost leave is reported after the close.
    time.advance(120'000);
    // The late disconnect completes, but a closed component opens nothing, not even for a new
    // connection.
    room.completeDisconnect();
    component.setConnection(RoomConnection{"wss://media.example/rtc", "tok-2"});
    EXPECT_EQ(rooms.created(), 1);
    EXPECT_TRUE(lefts.empty());
}

} // namespace
} // namespace vl::room
