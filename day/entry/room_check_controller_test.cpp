/*
 * Exercises RoomCheckController against FakeTransport, with a clock and timers that the tests move
 * forward through advance(). make() builds the controller on the check address and flushes its
 * first entry read. ready() answers that read with an OPEN entry and advances past the arm delay.
 * The tests then answer ClassroomJoinSession with tokens, other-device replies, refusals or
 * nothing at all, and check the route, the stored RoomJoin, the screen's properties and how many
 * requests were sent. LinkSessionRoomCheckTest adds a card session and a join-link entry for
 * "ses-1", so the class counts as a link session.
 */
#include "day/entry/room_check_controller.h"

#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "day/my_day/card_session.h"
#include "day/entry/entry_test_data.h"
#include "day/entry/window_claims.h"
#include "day/join/join_link_store.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

using testing::at;
using testing::iso;
using api::testing::FakeTransport;
using namespace testing;

class RoomCheckTest : public testing::ApiFixture {
protected:
    // Starting signed in on the check address lets each test tell a route change apart from
    // staying put.
    RoomCheckTest() {
        router.setSession(frame::SessionState::signedIn());
        router.open(QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    }
    // flush() lets the constructor's entry query reach the fake transport, so the caller can
    // answer it at once.
    std::unique_ptr<RoomCheckController> make() {
        RoomCheckSetup setup;
        setup.api = &api;
        setup.store = &store;
        setup.router = &router;
        setup.windowStorage = &storage;
        setup.joins = &RoomJoins::of(router);
        setup.claims = &claims;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.timers = &time;
        setup.subjectId = kSubject;
        auto c = std::make_unique<RoomCheckController>(std::move(setup));
        flush();
        return c;
    }
    // An open class, armed.
    std::unique_ptr<RoomCheckController> ready() {
        auto c = make();
        EXPECT_TRUE(answerData("ClassroomRoomEntry", entryData("OPEN")));
        advance(kJoinArmMs);
        return c;
    }
    RoomJoins& joins() { return RoomJoins::of(router); }

    // Other WindowClaims built on the same channel stand for other windows of the application.
    frame::Router router{store, {}};
    frame::WindowStorage storage;
    ClaimChannel channel;
    WindowClaims claims{channel, time.clock(), random};
};

TEST_F(RoomCheckTest, ShowsTheHeaderAndArmsTheButtonAfter500Ms) {
    auto c = make();
    EXPECT_EQ(c->loadStatus(), QStringLiteral("loading"));
    ASSERT_TRUE(answerData("ClassroomRoomEntry", entryData("OPEN")));
    EXPECT_EQ(c->loadStatus(), QStringLiteral("ready"));
    EXPECT_EQ(c->heading(), QString::fromUtf8("Tiếng Anh · 3A"));
    EXPECT_EQ(c->teacherName(), QString::fromUtf8("Trần Thị Mai"));
    EXPECT_EQ(c->times(), QString::fromUtf8("19:00 – 19:40"));
    EXPECT_FALSE(c->armed());
    // This press arrives before the entry's arming has started, and the next one comes 1 ms before
    // the arm timer fires; neither sends anything or is remembered.
    c->join();  // a double press carried over from My Day
    advance(kJoinArmMs - 1);
    c->join();
    flush();
    EXPECT_EQ(sent("ClassroomJoinSession"), 0);
    // The final millisecond fires the arm timer, which sets armed.
    advance(1);
    EXPECT_TRUE(c->armed());
}

TEST_F(RoomCheckTest, QuickPressesAskOnceAndTheTokenStaysInMemory) {
    // The card session names ch-7, so the join's sessionId comes from it rather than from the
    // entry.
    storage.setValue(QString::fromLatin1(kCardSessionKey), cardSessionToValue({kSubject, QStringLiteral("ch-7")}));
    auto c = ready();
    c->join();
    c->join();
    flush();
    // Three presses, two of them before any flush, still yield one request, because joining_
    // blocks the rest.
    c->join();
    flush();
    EXPECT_TRUE(c->joining());
    ASSERT_EQ(sent("ClassroomJoinSession"), 1);
    const QJsonObject vars = last("ClassroomJoinSession")->variables();
    EXPECT_EQ(vars.value("subjectId").toString(), kSubject);
    EXPECT_EQ(vars.value("switchDevice"), QJsonValue(false));
    EXPECT_EQ(vars.value("sessionId").toString(), QStringLiteral("ch-7")) << "the card's session";

    ASSERT_TRUE(answerData("ClassroomJoinSession", tokenData()));
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a"));
    const std::optional<RoomJoin> join = joins().find(kSubject);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->token, kMediaToken);
    EXPECT_EQ(join->url, QStringLiteral("wss://media.example/room"));
    // The token must not appear in any router address, in any router state, or in the card session
    // value; it is found only through RoomJoins.
    for (const QString& address : router.history()) EXPECT_FALSE(address.contains(kMediaToken)) << address.toStdString();
    for (const QVariant& v : router.state()) EXPECT_FALSE(v.toString().contains(kMediaToken));
    EXPECT_FALSE(storage.value(QString::fromLatin1(kCardSessionKey)).toString().contains(kMediaToken));
    EXPECT_EQ(sent("ClassroomJoinSession"), 1);
}

TEST_F(RoomCheckTest, OtherDeviceAsksToSwitchAndSwitchesWithOnePress) {
    auto c = ready();
    c->join();
    flush();
    // The label from the answer appears in the question's title.
    answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM", {{"otherDeviceLabel", "MacBook của Hương"}}));
    EXPECT_TRUE(c->switchOpen());
    EXPECT_EQ(c->switchTitle(), QString::fromUtf8("Bạn đang dạy trên MacBook của Hương. Chuyển sang máy này?"));
    EXPECT_FALSE(c->joining());
    c->switchDevice();
    // The second switch press is dropped while the first is in flight, so the total is the first
    // join plus one switch.
    c->switchDevice();
    flush();
    EXPECT_TRUE(c->switching());
    ASSERT_EQ(sent("ClassroomJoinSession"), 2);
    EXPECT_EQ(last("ClassroomJoinSession")->variables().value("switchDevice"), QJsonValue(true));
    // An unreachable server during a switch marks the question as failed and leaves joinError
    // empty.
    answer("ClassroomJoinSession", FakeTransport::unreachable());
    EXPECT_TRUE(c->switchOpen());
    EXPECT_TRUE(c->switchFailed()) << "the failure shows inside the question";
    EXPECT_TRUE(c->joinError().isEmpty());
    // A fresh switch clears the failure, and its token answer routes to the room.
    c->switchDevice();
    flush();
    answerData("ClassroomJoinSession", tokenData());
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a"));
    EXPECT_TRUE(joins().find(kSubject));
}

// A class entered by this window's join link ("ses-1", the card session of the subject).
class LinkSessionRoomCheckTest : public RoomCheckTest {
protected:
    // Both the card session and the join-link store name ses-1, so isLinkSession() finds it
    // through either source.
    LinkSessionRoomCheckTest() {
        storage.setValue(QString::fromLatin1(kCardSessionKey), cardSessionToValue({kSubject, "ses-1"}));
        JoinTarget target;
        target.subjectName = QStringLiteral("Tiếng Anh");
        JoinLinkStore(storage).enter(JoinEntered{"ses-1", kSubject, target});
    }
};

TEST_F(LinkSessionRoomCheckTest, TakesItsClassBackFromTheOtherDeviceWithoutAsking) {
    auto c = ready();
    c->join();
    flush();
    // The controller re-asks at once with switchDevice true, so two requests go out and the
    // question never opens.
    ASSERT_TRUE(answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM", {{"otherDeviceLabel", "iPad"}})));
    EXPECT_FALSE(c->switchOpen());
    ASSERT_EQ(sent("ClassroomJoinSession"), 2);
    EXPECT_EQ(last("ClassroomJoinSession")->variables().value("switchDevice"), QJsonValue(true));
    EXPECT_TRUE(c->joining());
    // Its own switch failing shows as the join's error (there is no question to show it in).
    ASSERT_TRUE(answer("ClassroomJoinSession", FakeTransport::unreachable()));
    EXPECT_EQ(c->joinError(), QStringLiteral("network"));
    EXPECT_FALSE(c->switchFailed());
    // The retry runs the whole sequence again: OTHER_DEVICE triggers the automatic switch, and the
    // switch's answer is the token.
    c->join();
    flush();
    ASSERT_TRUE(answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM")));
    ASSERT_TRUE(answerData("ClassroomJoinSession", tokenData()));
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a"));
}

TEST_F(LinkSessionRoomCheckTest, GivesWayToANewerWindowOfThisApplication) {
    // A second WindowClaims on the shared channel plays a newer window of the application.
    WindowClaims newer(channel, time.clock(), random);
    auto c = ready();
    c->join();
    flush();
    // Advancing 5 ms before the other window posts makes its claim newer than the one this window
    // posted in join().
    advance(5);
    newer.post(kSubject);  // another window pressed "Vào lớp" after this one
    ASSERT_TRUE(answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM")));
    // Only the first join was sent; giving way sends no switch request.
    EXPECT_EQ(sent("ClassroomJoinSession"), 1) << "no push-out of the newer window";
    ASSERT_TRUE(c->yielded());
    EXPECT_EQ(c->yieldedTitle(), QString::fromUtf8("Lớp đã mở ở thẻ trình duyệt khác"));
    EXPECT_EQ(c->yieldedText(), QString::fromUtf8("Lớp này vừa mở ở một thẻ khác của trình duyệt nên thẻ này đã thoát. "
                                                  "Dạy tiếp ở thẻ kia, hoặc mở lại liên kết vào lớp để dạy ở đây."));
    // After yielding, left_ is already set, so join() and back() both do nothing and the route
    // stays on the check address.
    c->join();
    c->back();
    flush();
    EXPECT_EQ(sent("ClassroomJoinSession"), 1);
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra"));
}

TEST_F(RoomCheckTest, StayingOnTheOtherDeviceGoesHomeWithoutAFlash) {
    auto c = ready();
    c->join();
    flush();
    answerData("ClassroomJoinSession", joinData("OTHER_DEVICE_IN_ROOM"));
    // No label came with the answer, so the device-less title is shown.
    EXPECT_EQ(c->switchTitle(), QString::fromUtf8("Bạn đang dạy trên một máy khác. Chuyển sang máy này?"));
    c->stay();
    EXPECT_EQ(router.path(), QStringLiteral("/"));
    EXPECT_FALSE(store.flash());
}

// Each case starts a fresh controller on the check address with no flash. A case with a flash must
// go home carrying it; a case without one must stay on the screen with the listed joinError.
TEST_F(RoomCheckTest, ClosedClassesAndRefusalsGoHomeWithTheirFlash) {
    struct Case {
        const char* name;
        api::TransportReply reply;
        QString flash;  // empty: a join error on the screen
        QString error;
    };
    const std::vector<Case> cases{
        {"not open", FakeTransport::data(joinData("NOT_OPEN", {{"opensAt", iso(at(18, 45))}})),
         QString::fromUtf8("Tiếng Anh · 3A chưa tới giờ học — mở lúc 18:45"), {}},
        {"ended", FakeTransport::data(joinData("ENDED")), QString::fromUtf8("Buổi Tiếng Anh · 3A hôm nay đã kết thúc"), {}},
        {"forbidden", FakeTransport::refusal(QStringLiteral("FORBIDDEN"), {}, {{"reason", "ROOM_FORBIDDEN"}}),
         QString::fromUtf8("Tài khoản này không thuộc lớp nên chưa vào được."), {}},
        {"token without session", FakeTransport::data(joinData("TOKEN")), {}, QStringLiteral("server")},
        {"unreachable", FakeTransport::unreachable(), {}, QStringLiteral("network")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous case may have routed home, so the route is put back first.
        router.replace(QStringLiteral("/lop/subj-en-3a/kiem-tra"));
        store.setFlash(std::nullopt);
        auto c = ready();
        c->join();
        flush();
        ASSERT_TRUE(answer("ClassroomJoinSession", k.reply));
        if (k.flash.isEmpty()) {
            EXPECT_EQ(c->joinError(), k.error);
            EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra"));
            EXPECT_FALSE(c->joining());
            continue;
        }
        EXPECT_EQ(router.path(), QStringLiteral("/"));
        ASSERT_TRUE(store.flash());
        EXPECT_EQ(store.flash()->title, k.flash);
    }
}

TEST_F(RoomCheckTest, NoAnswerIn30SecondsIsANetworkErrorAndTheLateAnswerIsDropped) {
    auto c = ready();
    c->join();
    flush();
    // 29999 ms after the press the join is still busy; the next millisecond reaches
    // kJoinClassWaitMs and shows the network error.
    advance(kJoinClassWaitMs - 1);
    EXPECT_TRUE(c->joining());
    advance(1);
    EXPECT_FALSE(c->joining());
    EXPECT_EQ(c->joinError(), QStringLiteral("network"));
    // The late token belongs to a finished attempt, so neither the route nor RoomJoins changes.
    answerData("ClassroomJoinSession", tokenData());
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra")) << "the late token is not followed";
    EXPECT_FALSE(joins().find(kSubject));
    // The retry carries a new attempt number, so its answer is followed.
    c->join();  // "Thử lại"
    flush();
    EXPECT_EQ(sent("ClassroomJoinSession"), 2);
    answerData("ClassroomJoinSession", tokenData());
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a"));
}

// The entry is ENDED and its times are shifted by 86 400 000 ms (one day); the flash still carries
// the 19:00 start in its text.
TEST_F(RoomCheckTest, EntryThatIsNotOpenOrForbiddenGoesHome) {
    auto c = make();
    answerData("ClassroomRoomEntry",
               entryData("ENDED", QJsonObject{{"subjectId", kSubject}, {"subjectName", "Tiếng Anh"}, {"className", "3A"},
                                              {"date", "2026-09-29"}, {"startsAt", iso(at(19, 0) + 86'400'000)},
                                              {"endsAt", iso(at(19, 40) + 86'400'000)}}));
    EXPECT_EQ(router.path(), QStringLiteral("/"));
    ASSERT_TRUE(store.flash());
    EXPECT_EQ(store.flash()->title, QString::fromUtf8("Buổi Tiếng Anh · 3A hôm nay đã kết thúc"));
    ASSERT_TRUE(store.flash()->text);
    EXPECT_TRUE(store.flash()->text->contains(QStringLiteral("19:00"))) << store.flash()->text->toStdString();

    router.replace(QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    store.setFlash(std::nullopt);
    auto forbidden = make();
    // A room-forbidden refusal of the entry read goes home with its flash, before any join is
    // possible.
    answer("ClassroomRoomEntry", FakeTransport::refusal(QStringLiteral("FORBIDDEN"), {}, {{"reason", "ROOM_FORBIDDEN"}}));
    ASSERT_TRUE(store.flash());
    EXPECT_EQ(store.flash()->title, QString::fromUtf8("Tài khoản này không thuộc lớp nên chưa vào được."));

    router.replace(QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    auto offline = make();
    // An unreachable server leaves the screen in the error state on the check address until
    // reload() reads it again.
    answer("ClassroomRoomEntry", FakeTransport::unreachable());
    EXPECT_EQ(offline->loadStatus(), QStringLiteral("error"));
    EXPECT_EQ(router.path(), QStringLiteral("/lop/subj-en-3a/kiem-tra"));
    offline->reload();
    flush();
    answerData("ClassroomRoomEntry", entryData("OPEN"));
    EXPECT_EQ(offline->loadStatus(), QStringLiteral("ready"));
}

TEST_F(RoomCheckTest, MyDaysFreshReadIsUsedInsteadOfANewOne) {
    // A My Day style read with only the subjectId fills the cache; with no card session stored,
    // the controller's own variables hit that cache entry.
    api.query(QStringLiteral("ClassroomRoomEntry"), QJsonObject{{"subjectId", kSubject}}, api::cache::FetchPolicy::NetworkOnly,
              &store, [](const api::cache::QueryAnswer&) {});
    flush();
    answerData("ClassroomRoomEntry", entryData("OPEN"));
    store.setEntered(kSubject);
    // 14999 ms after entering is still under kEntryFreshMs, so the controller reads from the cache
    // and no second request is sent.
    advance(kEntryFreshMs - 1);
    auto c = make();
    EXPECT_EQ(sent("ClassroomRoomEntry"), 1);
    EXPECT_EQ(c->loadStatus(), QStringLiteral("ready"));
}

} // namespace
} // namespace vl::day
