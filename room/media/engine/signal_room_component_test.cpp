// The room component (its leave decisions, video receive plan and view) over the signalling media
// room, with fake sockets for the media server.
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "room/media/engine/signal_media_room_factory.h"
#include "room/media/engine/synthetic_media_engine.h"
#include "room/media/engine/testing/fake_signal_sockets.h"
#include "room/media/engine/testing/signal_builders.h"
#include "room/media/media_room_component.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using namespace testing;

// Each test gets a fresh fixture. The room factory opens signalling sockets through `sockets`, and
// each media engine it makes opens its side channel through `side`. Both are driven by hand under
// fake time.
class SignalRoomComponentTest : public ::testing::Test {
protected:
    static RoomOptions withoutAdaptiveStream() {
        RoomOptions o;
        o.adaptiveStream = false;
        return o;
    }

    void SetUp() override {
        // Only the leave reason is recorded. The optional number passed with a leave is ignored,
        // and the second event is left empty.
        component.setEvents({[this](LeaveReason r, std::optional<qint64>) { lefts.push_back(r); }, {}});
    }

    vl::testing::FakeTime time;
    FakeSignalSockets sockets;
    FakeSignalSockets side;
    // Member order matters: the fake time and both fake socket factories are declared before the
    // factory and the component that hold references to them. That way they are built first and
    // destroyed last.
    SignalMediaRoomFactory rooms{time.clock(), time, sockets,
                                 [this] { return std::make_unique<SyntheticMediaEngine>(time.clock(), time, side); }};
    MediaRoomComponent component{rooms, time.clock(), time, QUrl("http://127.0.0.1:58081/edu/graphql"),
                                 withoutAdaptiveStream()};
    std::vector<LeaveReason> lefts;
};

TEST_F(SignalRoomComponentTest, TheViewFollowsTheServerAndAServerLeaveIsReportedOnce) {
    component.setConnection(RoomConnection{"ws://127.0.0.1:7880", "tok"});
    // Setting a connection opens exactly one signalling socket at once, before any time passes.
    ASSERT_EQ(sockets.count(), 1);
    FakeSocketAttempt& s = sockets.last();
    EXPECT_EQ(component.view().state, RoomState::Connecting);
    s.open();
    // The join lists one remote, "an", with a camera and a microphone track. With auto
    // subscription both reach the view: the camera as the remote's video track, the microphone in
    // remoteAudio.
    s.send(joinResponse({participant("PA_an", "an", 1, {cameraTrack("TR_ac"), microphoneTrack("TR_am")})}));
    const RoomView& view = component.view();
    EXPECT_EQ(view.state, RoomState::Connected);
    ASSERT_TRUE(view.local);
    // The local identity comes from the participant of the built join response.
    EXPECT_EQ(view.local->identity, "teacher-1");
    ASSERT_EQ(view.remotes.size(), 1u);
    EXPECT_TRUE(view.remotes[0].camOn);
    EXPECT_TRUE(view.remotes[0].micOn);
    EXPECT_EQ(view.remotes[0].videoTrack, TrackHandle{"TR_ac"});
    EXPECT_EQ(view.remoteAudio, std::vector<TrackHandle>({TrackHandle{"TR_am"}}));

    // The live room stops wanting an's camera: the component's plan reaches the server.
    component.setReceiveVideo([](const QString& identity) { return identity != "an"; });
    // The track settings are only checked after timers due now have run.
    time.advance(0);
    const auto settings = s.sentOf<signal::UpdateTrackSettings>();
    ASSERT_EQ(settings.size(), 1u);
    // The single update disables only the camera track of "an"; its microphone track is not named.
    EXPECT_TRUE(settings[0].disabled);
    EXPECT_EQ(settings[0].trackSids, QStringList({"TR_ac"}));

    // A server leave with ParticipantRemoved is reported as Removed, exactly once, while the view
    // goes to Disconnected.
    s.send(signal::Leave{false, signal::DisconnectReason::ParticipantRemoved, signal::LeaveAction::Disconnect});
    EXPECT_EQ(lefts, std::vector<LeaveReason>({LeaveReason::Removed}));
    EXPECT_EQ(component.view().state, RoomState::Disconnected);
}

TEST_F(SignalRoomComponentTest, ARefusedTokenFailsTheRoomAndANewTokenMakesANewRoom) {
    component.setConnection(RoomConnection{"ws://127.0.0.1:7880", "old"});
    // An HTTP 401 answer to the upgrade reports one leave with reason Other and leaves the room
    // Failed.
    sockets.last().refuse(401);
    EXPECT_EQ(lefts, std::vector<LeaveReason>({LeaveReason::Other}));
    EXPECT_EQ(component.view().state, RoomState::Failed);

    component.setConnection(RoomConnection{"ws://127.0.0.1:7880", "new"});
    // The second socket only exists once the timers due now have run, and its access_token item
    // carries the new token.
    time.advance(0);
    ASSERT_EQ(sockets.count(), 2);
    EXPECT_EQ(sockets.last().query("access_token"), "new");
    sockets.last().open();
    sockets.last().send(joinResponse());
    EXPECT_EQ(component.view().state, RoomState::Connected);
    // The successful join of the new room adds no second leave report.
    EXPECT_EQ(lefts.size(), 1u);
}

TEST_F(SignalRoomComponentTest, LeavingFromTheComponentSendsALeaveAndReportsNothing) {
    component.setConnection(RoomConnection{"ws://127.0.0.1:7880", "tok"});
    FakeSocketAttempt& s = sockets.last();
    s.open();
    s.send(joinResponse());
    // Clearing the connection leaves from the client's side. A Leave message is sent and the
    // client closes the socket. No leave event is reported, and the view returns to Idle, not
    // Disconnected.
    component.setConnection(std::nullopt);
    time.advance(0);
    EXPECT_EQ(s.sentOf<signal::Leave>().size(), 1u);
    EXPECT_TRUE(s.closedByClient);
    EXPECT_TRUE(lefts.empty());
    EXPECT_EQ(component.view().state, RoomState::Idle);
}

} // namespace
} // namespace vl::room
