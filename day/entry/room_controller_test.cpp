/*
 * Drives RoomController over the GraphQL test fixture and a control channel on fake sockets, with
 * a router already signed in and on the room's path. Each test builds a room either bare, so it
 * must ask for a token, or through `inClass`, which stores a join for session "ses-1" first and
 * opens the channel. It then feeds answers to queued operations, server messages through `notice`,
 * and time through the fixture's clock, and checks readiness, joins, routes, channel users and the
 * switched notice. Session-lost navigation is recorded in `lostTo` rather than performed.
 */
#include "day/entry/room_controller.h"

#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "day/entry/entry_test_data.h"
#include "day/entry/window_claims.h"
#include "day/entry/lobby_controller.h"
#include "day/join/join_link_store.h"
#include "rt/rt_client.h"
#include "rt/rt_connection.h"
#include "rt/rt_constants.h"
#include "room/live/live_media.h"
#include "room/media/testing/fake_media_room.h"
#include "rt/testing/fake_rt_socket.h"
#include "text/tables.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace vl::day {
namespace {

using namespace testing;

// The room until it is built, over the window's GraphQL stack and a control channel on a
// hand-driven socket: its token, asked again when missing; its session's notices; leaving.
class RoomTest : public ApiFixture {
protected:
    RoomTest() {
        // The room's path is opened before any join is stored, because RoomJoins drops every join
        // on a route other than the room check or the room.
        router.setSession(frame::SessionState::signedIn());
        router.open(QStringLiteral("/lop/subj-en-3a"));
        // Held raw in `connection` so tests can still read its ping interval after the RtClient
        // owns it; its sockets, clock and random are the fixture's.
        auto link = std::make_unique<rt::RtConnection>(QUrl("ws://h/edu/ws"), rt::testing::fixedSubprotocols({"velinora.rt.v1"}),
                                                       sockets, time, random);
        connection = link.get();
        channel = std::make_unique<rt::RtClient>(std::move(link));
        api::SessionLostHooks hooks;
        // Link sessions count as entered only when the window storage holds an entered join link,
        // which `enterByLink` writes; `navigate` records the target so a sign-out can be checked
        // without moving the router.
        hooks.linkSessionEntered = [this] { return JoinLinkStore(storage).link() && JoinLinkStore(storage).link()->entered; };
        hooks.navigate = [this](const QString& route) { lostTo << route; };
        client.setSessionLostHooks(std::move(hooks));
    }

    std::unique_ptr<RoomController> room() {
        RoomSetup setup;
        setup.api = &api;
        setup.router = &router;
        setup.windowStorage = &storage;
        setup.joins = &joins();
        setup.claims = &claims;
        setup.channel = channel.get();
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.timers = &time;
        setup.random = &random;
        setup.store = &store;
        // Without `withMedia` the factory stays null and the room runs without media; `origin` is
        // left empty.
        if (withMedia) setup.mediaRooms = &mediaRooms;
        setup.subjectId = kSubject;
        auto r = std::make_unique<RoomController>(std::move(setup));
        // Flushed so the constructor's first request (the join or the lobby read) is already sent
        // when the test looks.
        flush();
        return r;
    }
    // A room holding its token for class session "ses-1", its control channel open.
    std::unique_ptr<RoomController> inClass(const QString& role = QStringLiteral("MAIN_TEACHER")) {
        // Stored before the room exists, so the room finds a kept token and sends no join request;
        // `role` decides the channel's ping interval.
        joins().store(kSubject, RoomJoin{QStringLiteral("wss://m"), kMediaToken, QJsonObject{{"id", "ses-1"}, {"role", role}}});
        const int before = sockets.count();
        auto r = room();
        EXPECT_EQ(sockets.count(), before + 1) << "the room starts the window's control channel";
        // Opening the new socket lets the room send its watch; the flush settles what follows.
        sockets.last().open();
        flush();
        return r;
    }
    void notice(const QJsonObject& message) {
        // The message arrives on the newest socket, the one `inClass` opened.
        sockets.last().receive(message);
        flush();
    }
    RoomJoins& joins() { return RoomJoins::of(router); }
    // This window entered class session "ses-1" by a join link.
    void enterByLink() {
        JoinTarget target;
        target.subjectName = QStringLiteral("Tiếng Anh");
        // Writes an entered join link for "ses-1" and this subject, which makes the room a link
        // session.
        JoinLinkStore(storage).enter(JoinEntered{QStringLiteral("ses-1"), kSubject, target});
    }

    frame::Router router{store, {}};
    frame::WindowStorage storage;
    ClaimChannel claimChannel;
    WindowClaims claims{claimChannel, time.clock(), random};
    rt::testing::FakeRtSockets sockets;
    rt::RtConnection* connection = nullptr;
    std::unique_ptr<rt::RtClient> channel;
    QStringList lostTo;
    bool withMedia = false;
    room::testing::FakeMediaRoomFactory mediaRooms;
};

TEST_F(RoomTest, WithoutATokenItAsksOnceThenTheRoomIsReady) {
    // No join is stored, so the constructor sends one join request with `switchDevice` false and
    // opens no socket until the answer names the session.
    auto r = room();
    EXPECT_FALSE(r->ready());
    EXPECT_EQ(r->lobby()->waiting(), 0);
    EXPECT_EQ(sockets.count(), 0) << "nothing to watch before the session is known";
    ASSERT_EQ(sent("ClassroomJoinSession"), 1);
    EXPECT_EQ(last("ClassroomJoinSession")->variables().value("switchDevice"), QJsonValue(false));
    answerData("ClassroomJoinSession", tokenData());
    EXPECT_TRUE(r->ready());
    EXPECT_TRUE(joins().find(kSubject));
    EXPECT_EQ(sent("ClassroomLobby"), 1) << "the lobby is read once the session is known";
    ASSERT_EQ(sockets.count(), 1) << "the room starts the window's control channel";
}

TEST_F(RoomTest, AnythingButATokenGoesToTheRoomCheck) {
    auto r = room();
    // A join answer whose outcome is not a token moves the router to the room check path.
    answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM"));
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra"));
}

TEST_F(RoomTest, AKeptTokenIsUsedAndLeavingDropsItAndTheChannel) {
    auto r = inClass();
    EXPECT_TRUE(r->ready());
    EXPECT_EQ(sent("ClassroomJoinSession"), 0);
    // The first message on the opened channel is the watch of the session.
    EXPECT_EQ(sockets.last().sentTypes().value(0), "watch");
    EXPECT_EQ(channel->users(), 1);
    // Leaving must both drop the join and release the channel, taking the user count from 1 back
    // to 0.
    r->leave();
    EXPECT_EQ(router.path(), QStringLiteral("/"));
    EXPECT_FALSE(joins().find(kSubject));
    EXPECT_EQ(channel->users(), 0);
}

TEST_F(RoomTest, TheLobbyIsReadAgainOnceTheSessionIsWatched) {
    joins().store(kSubject, RoomJoin{QStringLiteral("wss://m"), kMediaToken, QJsonObject{{"id", "ses-1"}}});
    auto r = room();
    ASSERT_EQ(sent("ClassroomLobby"), 1);
    // The first lobby read is answered empty; a knock sent before the watch would be missed by it.
    ASSERT_TRUE(answerData("ClassroomLobby", {{"lobby", QJsonArray{}}}));
    // A student knocks now: the notice goes out before the room watches the session.
    sockets.last().open();
    // Opening the socket triggers a second lobby read, whose answer carries the waiting entry, so
    // `waiting` becomes 1.
    flush();
    ASSERT_EQ(open("ClassroomLobby"), 1) << "the first connection re-reads what notices may have missed";
    ASSERT_TRUE(answerData("ClassroomLobby",
                           {{"lobby", QJsonArray{QJsonObject{{"id", "lb-1"}, {"__typename", "LobbyEntry"},
                                                             {"account", QJsonObject{{"id", "a-1"}, {"fullName", "Lê Vy"}}},
                                                             {"reason", "FIRST"}, {"status", "WAITING"},
                                                             {"requestedAt", iso(at(17, 30))}, {"leftAt", QJsonValue::Null}}}}}));
    EXPECT_EQ(r->lobby()->waiting(), 1);
}

TEST_F(RoomTest, TheMainTeacherPingsTheAssistantDoesNot) {
    for (const auto& [role, pings] : {std::pair{"MAIN_TEACHER", true}, std::pair{"ASSISTANT", false}}) {
        auto r = inClass(role);
        // A main teacher connection uses `kHostPingMs`; any other role uses `kPingMs`.
        EXPECT_EQ(connection->state().pingMs, pings ? rt::kHostPingMs : rt::kPingMs) << role;
        // The room is destroyed and the join dropped so the next iteration starts from a bare
        // state.
        r.reset();
        joins().drop(kSubject);
    }
}

TEST_F(RoomTest, AnyRouteOutsideTheClassDropsEveryJoin) {
    joins().store(kSubject, RoomJoin{QStringLiteral("wss://m"), kMediaToken, {}});
    // The room check path keeps joins; the sign-in path then clears all of them.
    router.replace(QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    EXPECT_TRUE(joins().find(kSubject));
    router.replace(QStringLiteral("/dang-nhap"));
    EXPECT_TRUE(joins().empty());
}

TEST_F(RoomTest, TheTeacherEndingALinkSessionSignsThisWindowOutToTheEndScreen) {
    enterByLink();
    auto r = inClass();
    // An end notice for "ses-2" differs from the room's "ses-1" and is ignored.
    notice({{"type", "session.ended"}, {"session_id", "ses-2"}, {"reason", "TEACHER"}});
    EXPECT_TRUE(lostTo.isEmpty()) << "another session's end is not ours";
    notice({{"type", "session.ended"}, {"session_id", "ses-1"}, {"reason", "TEACHER"}});
    EXPECT_EQ(lostTo, QStringList{"/j"});
    EXPECT_FALSE(joins().find(kSubject));
    // The repeated notice must not navigate again: `lostTo` keeps one entry.
    notice({{"type", "session.ended"}, {"session_id", "ses-1"}, {"reason", "TEACHER"}});
    EXPECT_EQ(lostTo.size(), 1) << "once";
}

TEST_F(RoomTest, AClassThatEndsOtherwiseLeavesForMyDayWithoutSigningOut) {
    const struct {
        bool link;
        const char* reason;
    } cases[] = {{false, "TEACHER"}, {true, "AUTO"}, {true, "NEXT_SESSION"}};
    for (const auto& c : cases) {
        // Cleared each round so only cases with `link` set enter by link.
        JoinLinkStore(storage).clear();
        if (c.link) enterByLink();
        // The previous round left the router at "/", which also dropped every join, so the room
        // path is reopened.
        router.replace(QStringLiteral("/lop/subj-en-3a"));
        auto r = inClass();
        notice({{"type", "session.ended"}, {"session_id", "ses-1"}, {"reason", c.reason}});
        EXPECT_TRUE(lostTo.isEmpty()) << c.reason;
        EXPECT_EQ(router.path(), QStringLiteral("/")) << c.reason;
    }
}

TEST_F(RoomTest, ASessionReadAsEndedByItsTeacherEndsTheLinkSession) {
    enterByLink();
    auto r = inClass();
    notice({{"type", "session.changed"}, {"session_id", "ses-1"}});
    // The session read after `session.changed` is delayed by `kRtSpreadMs`; advancing the clock
    // sends it.
    time.advance(rt::kRtSpreadMs);
    flush();
    ASSERT_TRUE(answerData("ClassroomSession", {{"classSession", QJsonObject{{"id", "ses-1"}, {"__typename", "ClassSession"},
                                                                               {"status", "ENDED"}, {"endedReason", "TEACHER"}}}}));
    EXPECT_EQ(lostTo, QStringList{"/j"});
}

TEST_F(RoomTest, AnotherDeviceTakingTheSeatShowsTheSwitchedNotice) {
    auto r = inClass();
    notice({{"type", "device.superseded"}, {"session_id", "ses-1"}, {"device_label", "MacBook Air"}});
    // The join and the channel are dropped at once, but the notice waits `kOtherTabWaitMs` to
    // learn whether another window claimed the class.
    EXPECT_FALSE(r->switched()) << "the wording waits for another window's claim";
    EXPECT_FALSE(joins().find(kSubject));
    EXPECT_EQ(channel->users(), 0) << "the class's notices are no longer listened to";
    advance(kOtherTabWaitMs);
    ASSERT_TRUE(r->switched());
    EXPECT_EQ(r->switchedTitle(), QString::fromUtf8("Bạn đã chuyển sang máy khác"));
    EXPECT_EQ(r->switchedText(), QString::fromUtf8("Bạn đang dạy trên MacBook Air. Muốn dạy trên máy này, bấm Vào lớp ở Lớp của tôi."));
    EXPECT_TRUE(r->switchedHome());
    // No join request follows, so the room does not take the seat back.
    EXPECT_EQ(sent("ClassroomJoinSession"), 0);
    r->leave();
    EXPECT_EQ(router.path(), QStringLiteral("/"));
}

TEST_F(RoomTest, AnotherWindowTakingTheClassIsNamedAsSuch) {
    WindowClaims other(claimChannel, time.clock(), random);
    auto r = inClass();
    // The other window's claim arrives within the wait, so the title names another browser tab
    // instead of another device.
    other.post(kSubject);
    notice({{"type", "device.superseded"}, {"session_id", "ses-1"}, {"device_label", "Máy này"}});
    advance(kOtherTabWaitMs);
    EXPECT_EQ(r->switchedTitle(), QString::fromUtf8("Lớp đã mở ở thẻ trình duyệt khác"));
    EXPECT_TRUE(r->switchedHome());
}

TEST_F(RoomTest, ATokenRequestIsClaimedBeforeItLeaves) {
    WindowClaims other(claimChannel, time.clock(), random);
    auto r = room();
    ASSERT_EQ(sent("ClassroomJoinSession"), 1);
    // The claim is posted before the join request is sent, so another window sees it while the
    // request is still open.
    EXPECT_TRUE(other.anotherWindowJoined(kSubject));
}

TEST_F(RoomTest, TheClassMediaConnectsWithTheRoomsTokenAndAsksTheSchoolForANewOne) {
    withMedia = true;
    joins().store(kSubject, RoomJoin{QStringLiteral("ws://media.local"), kMediaToken, QJsonObject{{"id", "ses-1"}}});
    auto r = room();
    ASSERT_NE(r->media(), nullptr);
    ASSERT_EQ(mediaRooms.created(), 1);
    room::testing::FakeMediaRoom& media = *mediaRooms.last();
    // The media room gets the stored join's address and token unchanged.
    EXPECT_EQ(media.url, "ws://media.local");
    EXPECT_EQ(media.token, kMediaToken);
    media.completeConnect();

    // Lost for good: the school is asked again, and the new token is kept for the room.
    media.drop(room::DisconnectReason::SignalClose);
    flush();
    ASSERT_EQ(sent("ClassroomJoinSession"), 1);
    EXPECT_EQ(last("ClassroomJoinSession")->variables().value("switchDevice"), QJsonValue(false));
    ASSERT_TRUE(answerData("ClassroomJoinSession",
                           joinData("TOKEN", {{"token", QJsonObject{{"livekitUrl", "ws://media.local"}, {"token", "media-token-2"},
                                                                  {"participantId", "p-1"}, {"room", "r-1"}, {"startMuted", false}}},
                                              {"session", QJsonObject{{"id", "ses-1"}, {"__typename", "ClassSession"}}}})));
    // The new token replaces the join's and is handed to the media room.
    ASSERT_TRUE(joins().find(kSubject));
    EXPECT_EQ(joins().find(kSubject)->token, "media-token-2");
    EXPECT_EQ(mediaRooms.last()->token, "media-token-2");
}

TEST_F(RoomTest, AnotherDeviceTakingTheSeatLeavesTheMediaRoomAndAsksNothing) {
    withMedia = true;
    auto r = inClass();
    room::testing::FakeMediaRoom& media = *mediaRooms.last();
    media.completeConnect();
    notice({{"type", "device.superseded"}, {"session_id", "ses-1"}, {"device_label", "iPad"}});
    // A DuplicateIdentity drop after a superseded notice asks for nothing, even 120 s later.
    media.drop(room::DisconnectReason::DuplicateIdentity);
    advance(kOtherTabWaitMs);
    EXPECT_TRUE(r->switched());
    room::testing::FakeMediaRoom* left = mediaRooms.last();  // null once the room is gone
    // Either the media room was disconnected, or the factory no longer holds it.
    EXPECT_TRUE(!left || left->disconnectCalls > 0) << "the media room is left";
    advance(120'000);
    EXPECT_EQ(sent("ClassroomJoinSession"), 0);
}

TEST_F(RoomTest, ALinkSessionPushedOutHasNoWayHomeButTheLink) {
    enterByLink();
    auto r = inClass();
    // An empty device label gives the generic wording; a link session has no "home" action.
    notice({{"type", "device.superseded"}, {"session_id", "ses-1"}, {"device_label", ""}});
    advance(kOtherTabWaitMs);
    EXPECT_EQ(r->switchedText(), QString::fromUtf8("Đang dạy trên một máy khác. Muốn dạy trên máy này, mở lại liên kết vào lớp."));
    EXPECT_FALSE(r->switchedHome());
    r->leave();
    // Leaving without a way home keeps the router on the room path.
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a")) << "nothing to go home with";
}

} // namespace
} // namespace vl::day
