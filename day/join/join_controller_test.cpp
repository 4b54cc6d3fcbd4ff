/*
 * Tests drive the join screen's controller through a fake API transport and a fake clock and
 * timers. A token is put into window storage, a controller is built, the fixture answers its
 * queries, and the checks read the controller's properties and the recorded hooks. Link checks,
 * account questions, redemptions, timeouts, end screens and store changes are each followed step
 * by step. The fixture's flags must be set before make(), because the constructor sends the
 * session read and the link's first query at once.
 */
#include "day/join/join_controller.h"

#include "app/frame/window_storage.h"
#include "day/my_day/card_session.h"
#include "day/my_day/my_day_test_fixture.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

using testing::at;
using testing::iso;
using api::testing::FakeTransport;

// A well-formed link that the controller redeems. Each test that calls openLink() with no argument
// writes it into window storage again.
const QString kToken = QStringLiteral("tAbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcd");

// The session a link points at, as the server sends it inside status, refusal and redemption
// answers. The validity fields are null here; the not-yet-valid refusal sends its own validFrom
// beside the target.
QJsonObject target() {
    return {{"sessionId", "ses-1"}, {"subjectId", "subj-en-3a"}, {"role", "TEACHER"}, {"title", "Ôn tập"},
            {"subjectName", "Tiếng Anh"}, {"className", "3A"}, {"schoolName", "Trường Demo"},
            {"channelName", "Kênh Sao"}, {"startsAt", iso(at(19, 0))}, {"endsAt", iso(at(19, 40))},
            {"opensAt", iso(at(18, 45))}, {"validFrom", QJsonValue::Null}, {"validUntil", QJsonValue::Null}};
}

// A successful redemption answer. `destination` chooses the route and the hold time, a non-null
// `replaced` adds the replaced-account line, and `sessionToken` is what the storeToken hook is
// given.
QJsonObject redeemed(const QString& destination, const QJsonValue& replaced = QJsonValue::Null,
                     const QJsonValue& sessionToken = QStringLiteral("session-tok")) {
    return {{"redeemJoinLink", QJsonObject{{"destination", destination},
                                           {"replacedFullName", replaced},
                                           {"sessionToken", sessionToken},
                                           {"reused", false},
                                           {"target", target()},
                                           {"viewer", QJsonObject{{"id", "u-9"}, {"__typename", "Viewer"}, {"fullName", "Lê Văn Bình"}}}}}};
}

// Each hook records into a field, so a test can check what the controller asked the shell to do
// without a real window.
class JoinControllerTest : public testing::ApiFixture {
protected:
    // After building, queued work runs and any open session read is answered. The controller then
    // starts signed in or signed out, as `signedIn` says.
    std::unique_ptr<JoinController> make() {
        JoinSetup setup;
        setup.api = &api;
        setup.windowStorage = &storage;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.timers = &time;
        // Answers at once. The redemption's `device` variable is built from these two values.
        setup.hooks.deviceInfo = [](auto done) { done(QStringLiteral("MACOS"), QString::fromUtf8("Máy của Hương")); };
        // Every token given to the hook is recorded. With `holdStore` set, the callback is kept so
        // that a test can decide later whether the keep worked.
        setup.hooks.storeToken = [this](const QString& token, std::function<void(bool)> done) {
            storedTokens.append(token);
            if (holdStore) pendingStore = std::move(done);
            else done(storeWorks);
        };
        setup.hooks.go = [this](const QString& address) { went.append(address); };
        setup.hooks.toSignIn = [this] { ++toSignIn; };
        setup.hooks.toMyDay = [this] { ++toMyDay; };
        auto c = std::make_unique<JoinController>(std::move(setup));
        flush();
        answerMe();
        return c;
    }
    // The window's session read: signed out unless `signedIn` (Trần Thị Mai, u-1).
    void answerMe() {
        // Only a session read the controller has opened is answered, so a test can call this again
        // after a retry.
        if (open("ClassroomMe") == 0) return;
        answerData("ClassroomMe", signedIn ? testing::meData()
                                           : QJsonObject{{"me", QJsonValue::Null}, {"signedOutReason", QJsonValue::Null}});
    }
    // A VALID link status naming the link's account. Passing u-1 names the signed-in account,
    // which lets the redemption go on without a press; any other id brings up the confirm step.
    static QJsonObject status(const QString& accountId, const QString& fullName) {
        return {{"joinLinkStatus",
                 QJsonObject{{"state", "VALID"},
                             {"role", "TEACHER"},
                             {"destination", "CLASS"},
                             {"account", QJsonObject{{"id", accountId}, {"__typename", "RoomPerson"}, {"fullName", fullName}}},
                             {"target", target()}}}};
    }
    // A fresh store on the same storage writes the token. The controller reads the same key, so
    // the link seems to come from outside.
    void openLink(const QString& token = kToken) { JoinLinkStore(storage).open(token); }

    frame::WindowStorage storage;
    QStringList storedTokens;
    bool storeWorks = true;
    bool holdStore = false;
    std::function<void(bool)> pendingStore;
    QStringList went;
    int toSignIn = 0;
    int toMyDay = 0;
    bool signedIn = false;
};

// Each bad token gets its own controller, and the one from the last loop pass is destroyed when
// the next is made. With the link cleared, the missing link gives the same failure. No redemption
// is sent in any of these cases.
TEST_F(JoinControllerTest, MalformedStudentOrMissingLinksFailWithoutARequest) {
    for (const QString& token : {QStringLiteral("tShort"), QStringLiteral("sAbCdEfGhIjKlMnOpQrSt")}) {
        openLink(token);
        auto c = make();
        EXPECT_EQ(c->step(), QStringLiteral("failure"));
        EXPECT_EQ(c->failureName(), QStringLiteral("LINK_INVALID"));
        EXPECT_EQ(c->messageTitle(), QString::fromUtf8("Liên kết không đúng hoặc đã hết hạn"));
        EXPECT_EQ(c->heading(), QString::fromUtf8("Không mở được liên kết"));
        EXPECT_FALSE(c->canRetry());
    }
    JoinLinkStore(storage).clear();
    auto none = make();
    EXPECT_EQ(none->failureName(), QStringLiteral("LINK_INVALID"));
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 0);
}

// A signed-out window redeems at once. The role text comes from the token before any answer
// arrives, the session token is kept, and the CLASS route follows after 600 ms. The stored link
// then keeps the entered session in place of the token.
TEST_F(JoinControllerTest, RedeemsStoresTheTokenHoldsThenGoes) {
    openLink();
    auto c = make();
    EXPECT_EQ(c->step(), QStringLiteral("entering"));
    EXPECT_EQ(c->roleText(), QString::fromUtf8("Giáo viên chính của buổi")) << "the prefix's role until the answer";
    EXPECT_EQ(c->screenTitle(), QString::fromUtf8("Đang vào lớp…"));
    ASSERT_EQ(sent("ClassroomRedeemJoinLink"), 1);
    const QJsonObject vars = last("ClassroomRedeemJoinLink")->variables();
    EXPECT_EQ(vars.value("token").toString(), kToken);
    EXPECT_EQ(vars.value("device").toObject(),
              (QJsonObject{{"platform", "MACOS"}, {"label", QString::fromUtf8("Máy của Hương")}}));

    ASSERT_TRUE(answerData("ClassroomRedeemJoinLink", redeemed("CLASS")));
    EXPECT_EQ(storedTokens, QStringList{QStringLiteral("session-tok")});
    EXPECT_EQ(c->heading(), QString::fromUtf8("Tiếng Anh · 3A"));
    EXPECT_EQ(c->when(), QString::fromUtf8("Thứ Hai 28/09 · 19:00 – 19:40"));
    EXPECT_EQ(c->viewerName(), QString::fromUtf8("Lê Văn Bình"));
    EXPECT_EQ(c->heroBy(), QString::fromUtf8("Do Kênh Sao gửi liên kết"));
    EXPECT_TRUE(c->replacedLine().isEmpty());
    // The hold is exact: nothing at 599 ms, the route at 600 ms.
    advance(599);
    EXPECT_TRUE(went.isEmpty());
    advance(1);
    EXPECT_EQ(went, QStringList{QStringLiteral("/lop/subj-en-3a/kiem-tra")});
    // After leaving, the token is gone from storage, so a reload cannot redeem it a second time.
    const JoinLink link = *JoinLinkStore(storage).link();
    EXPECT_FALSE(link.token);
    ASSERT_TRUE(link.entered);
    EXPECT_EQ(link.entered->sessionId, QStringLiteral("ses-1"));
    // The entered subject and session are also written under the card-session key.
    EXPECT_EQ(cardSessionFromValue(storage.value(QString::fromLatin1(kCardSessionKey))),
              (CardSession{QStringLiteral("subj-en-3a"), QStringLiteral("ses-1")}));
}

// A replaced account makes the hold 1,800 ms instead of 600 ms. A PREP destination routes to
// lesson prep for the session's date.
TEST_F(JoinControllerTest, ReplacedAccountNoteIsHeldForItsTime) {
    openLink();
    auto c = make();
    answerData("ClassroomRedeemJoinLink", redeemed("PREP", QString::fromUtf8("Nguyễn Thu Hà")));
    EXPECT_EQ(c->replacedLine(),
              QString::fromUtf8("Máy này đang đăng nhập Nguyễn Thu Hà — đã chuyển sang tài khoản của liên kết này."));
    EXPECT_FALSE(c->prepLine().isEmpty());
    advance(1'799);
    EXPECT_TRUE(went.isEmpty());
    advance(1);
    EXPECT_EQ(went, QStringList{QStringLiteral("/class/subj-en-3a/lesson-prep/2026-09-28")});
}

// The route waits on the keep callback, however long. A failed keep shows the SERVER failure,
// never navigates, and leaves the token in storage for another try.
TEST_F(JoinControllerTest, TokenIsKeptBeforeLeavingAndAFailedKeepIsShown) {
    openLink();
    holdStore = true;
    auto c = make();
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS"));
    advance(5'000);
    EXPECT_TRUE(went.isEmpty()) << "nothing leaves before the token is kept";
    pendingStore(false);
    flush();
    EXPECT_EQ(c->failureName(), QStringLiteral("SERVER"));
    advance(60'000);
    EXPECT_TRUE(went.isEmpty());
    EXPECT_TRUE(JoinLinkStore(storage).link()->token) << "the link can be tried again";
}

// The hold timer belongs to the controller, so destroying the controller during the hold stops the
// navigation.
TEST_F(JoinControllerTest, ScreenGoneMeansNoNavigation) {
    openLink();
    auto c = make();
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS"));
    c.reset();
    advance(5'000);
    EXPECT_TRUE(went.isEmpty());
}

// storedTokens is shared across both loop passes, so the check proves that neither destination
// kept a session token.
TEST_F(JoinControllerTest, LobbyAndUnknownDestinationsAreServerFailures) {
    for (const char* destination : {"LOBBY", "ELSEWHERE"}) {
        openLink();
        auto c = make();
        answerData("ClassroomRedeemJoinLink", redeemed(QString::fromLatin1(destination)));
        EXPECT_EQ(c->failureName(), QStringLiteral("SERVER")) << destination;
        EXPECT_EQ(c->messageText(), QString::fromUtf8("Thử lại sau ít phút.")) << destination;
        EXPECT_TRUE(storedTokens.isEmpty()) << "no session is kept for a link this screen can't follow";
    }
}

// The fixture clock stands at at(17, 30), so a validFrom 120 minutes later reads "120 phút". After
// 60 s the 30 s tick has run twice and the count reads 119. A network failure, by contrast, offers
// retry, and retry sends one more redemption and returns to entering.
TEST_F(JoinControllerTest, RefusalsShowTheirFailureAndRetryRedeemsAgain) {
    openLink();
    auto c = make();
    answer("ClassroomRedeemJoinLink", FakeTransport::refusal(QStringLiteral("FORBIDDEN"), {},
                                                             {{"reason", "LINK_NOT_YET_VALID"},
                                                              {"validFrom", iso(at(17, 30) + 120 * 60'000)},
                                                              {"target", target()}}));
    EXPECT_EQ(c->failureName(), QStringLiteral("LINK_NOT_YET_VALID"));
    EXPECT_EQ(c->messageText(), QString::fromUtf8("Còn 120 phút. Mở lại liên kết này lúc đó nhé."));
    EXPECT_EQ(c->heading(), QString::fromUtf8("Tiếng Anh · 3A"));
    EXPECT_FALSE(c->canRetry());
    advance(60'000);  // refreshed every 30 s
    EXPECT_EQ(c->messageText(), QString::fromUtf8("Còn 119 phút. Mở lại liên kết này lúc đó nhé.")) << "the clock moves on";

    openLink();
    auto again = make();
    answer("ClassroomRedeemJoinLink", FakeTransport::unreachable());
    EXPECT_EQ(again->failureName(), QStringLiteral("NETWORK"));
    EXPECT_EQ(again->tone(), QStringLiteral("danger"));
    ASSERT_TRUE(again->canRetry());
    const int before = sent("ClassroomRedeemJoinLink");
    again->retry();
    flush();
    EXPECT_EQ(again->step(), QStringLiteral("entering"));
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), before + 1);
}

// kJoinWaitMs is 30,000 ms, so the step holds at 29,999 ms and fails at 30,000 ms. The attempt
// number then no longer matches, and the late answer stores nothing and routes nowhere.
TEST_F(JoinControllerTest, NoAnswerIn30SecondsIsANetworkFailureAndALateAnswerIsDropped) {
    openLink();
    auto c = make();
    advance(29'999);
    EXPECT_EQ(c->step(), QStringLiteral("entering"));
    advance(1);
    EXPECT_EQ(c->failureName(), QStringLiteral("NETWORK"));
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS"));
    advance(5'000);
    EXPECT_TRUE(storedTokens.isEmpty());
    EXPECT_TRUE(went.isEmpty());
    EXPECT_EQ(c->failureName(), QStringLiteral("NETWORK"));
}

// A stored link that already ended opens straight on the end screen, with no redemption. The UTC
// end time 12:41Z shows as 19:41 in the fixture's time zone. Going to sign-in removes the stored
// link.
TEST_F(JoinControllerTest, EndScreenOfALinkSession) {
    JoinLinkStore store(storage);
    store.open(kToken);
    store.enter(JoinEntered{QStringLiteral("ses-1"), QStringLiteral("subj-en-3a"), *joinTargetFromJson(target())});
    store.end(JoinSignedOutReason::SessionEnded, QStringLiteral("2026-09-28T12:41:00Z"));
    auto c = make();
    EXPECT_EQ(c->step(), QStringLiteral("signedOut"));
    EXPECT_EQ(c->heroTitle(), QString::fromUtf8("Hẹn gặp lại bạn"));
    EXPECT_EQ(c->screenTitle(), QString::fromUtf8("Buổi học đã kết thúc"));
    EXPECT_EQ(c->messageText(), QString::fromUtf8(
        "Giáo viên đã kết thúc buổi lúc 19:41. Bạn đã được đăng xuất khỏi máy này. Cảm ơn bạn đã tham gia!"));
    EXPECT_EQ(c->heading(), QString::fromUtf8("Tiếng Anh · 3A"));
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 0);
    c->toSignIn();
    EXPECT_EQ(toSignIn, 1);
    EXPECT_FALSE(JoinLinkStore(storage).link());
}

// followStore with an unchanged token sends nothing. A different token starts a second redemption,
// and that token's own role text replaces the first. The answer that arrives next belongs to the
// first attempt and is dropped.
TEST_F(JoinControllerTest, ANewLinkWhileShownStartsOverTheSameOneIsIgnored) {
    openLink();
    auto c = make();
    c->followStore();
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 1);
    openLink(QStringLiteral("aZyXwVuTsRqPoNmLkJiH"));
    c->followStore();
    flush();
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 2);
    EXPECT_EQ(c->roleText(), QString::fromUtf8("Trợ giảng của buổi"));
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS"));  // the first link's late answer
    EXPECT_TRUE(storedTokens.isEmpty());
}

} // namespace
} // namespace vl::day

namespace vl::day {
namespace {

// With a signed-in window, the link status is asked first. A matching account (u-1) moves on to
// the redemption with no confirm step, and exactly one redemption is sent.
TEST_F(JoinControllerTest, SignedInWithTheLinksOwnAccountRedeemsWithoutAPress) {
    signedIn = true;
    openLink();
    auto c = make();
    ASSERT_EQ(sent("ClassroomJoinLinkStatus"), 1);
    EXPECT_EQ(last("ClassroomJoinLinkStatus")->variables().value("token").toString(), kToken);
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 0) << "the link's account is known first";
    answerData("ClassroomJoinLinkStatus", status(QStringLiteral("u-1"), QString::fromUtf8("Trần Thị Mai")));
    EXPECT_EQ(c->step(), QStringLiteral("entering"));
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 1);
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS"));
    advance(600);
    EXPECT_EQ(went, QStringList{QStringLiteral("/lop/subj-en-3a/kiem-tra")});
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 1);
}

// Without a session, no status question is asked; the link is redeemed straight away.
TEST_F(JoinControllerTest, SignedOutRedeemsWithoutAskingTheLinksAccount) {
    openLink();
    auto c = make();
    EXPECT_EQ(sent("ClassroomJoinLinkStatus"), 0);
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 1);
}

// A link for another account waits on confirm, with no timeout. The first press redeems, and a
// second press during entering sends nothing more. The replaced name in the answer brings the
// 1,800 ms hold.
TEST_F(JoinControllerTest, AnotherAccountsLinkWaitsForOnePressNamingThatAccount) {
    signedIn = true;
    openLink();
    auto c = make();
    answerData("ClassroomJoinLinkStatus", status(QStringLiteral("u-9"), QString::fromUtf8("Lê Văn Bình")));
    EXPECT_EQ(c->step(), QStringLiteral("confirm"));
    EXPECT_EQ(c->linkAccountName(), QString::fromUtf8("Lê Văn Bình"));
    EXPECT_EQ(c->messageTitle(), QString::fromUtf8("Liên kết này của tài khoản Lê Văn Bình"));
    EXPECT_EQ(c->screenTitle(), c->messageTitle());
    EXPECT_TRUE(c->confirmText().contains(QString::fromUtf8("Trần Thị Mai")));
    EXPECT_EQ(c->confirmGo(), QString::fromUtf8("Tiếp tục với tài khoản Lê Văn Bình"));
    EXPECT_EQ(c->heading(), QString::fromUtf8("Tiếng Anh · 3A"));
    advance(120'000);
    EXPECT_EQ(c->step(), QStringLiteral("confirm")) << "the question waits; no time-out fails it";
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 0);
    EXPECT_TRUE(storedTokens.isEmpty());

    c->proceed();
    flush();
    c->proceed();  // a second press while redeeming does nothing
    flush();
    EXPECT_EQ(c->step(), QStringLiteral("entering"));
    ASSERT_EQ(sent("ClassroomRedeemJoinLink"), 1);
    answerData("ClassroomRedeemJoinLink", redeemed("CLASS", QString::fromUtf8("Trần Thị Mai")));
    EXPECT_EQ(storedTokens, QStringList{QStringLiteral("session-tok")});
    advance(1'800);
    EXPECT_EQ(went, QStringList{QStringLiteral("/lop/subj-en-3a/kiem-tra")});
}

// Leaving from the question removes the stored link. A later press then finds nothing to redeem.
TEST_F(JoinControllerTest, BackToMyDayFromTheQuestionForgetsTheLink) {
    signedIn = true;
    openLink();
    auto c = make();
    answerData("ClassroomJoinLinkStatus", status(QStringLiteral("u-9"), QString::fromUtf8("Lê Văn Bình")));
    c->toMyDay();
    flush();
    EXPECT_EQ(toMyDay, 1);
    EXPECT_FALSE(JoinLinkStore(storage).link());
    c->proceed();
    flush();
    EXPECT_EQ(sent("ClassroomRedeemJoinLink"), 0);
}

// A failed status question never redeems. Failures that can be retried send the status question
// again and still no redemption; LINK_EXPIRED offers no retry.
TEST_F(JoinControllerTest, AFailedLinkStatusShowsItsFailureAndRetryAsksAgain) {
    struct Case {
        const char* name;
        api::TransportReply reply;
        QString failure;
        bool retry;
    };
    const std::vector<Case> cases{
        {"unreachable", FakeTransport::unreachable(), QStringLiteral("NETWORK"), true},
        {"expired", FakeTransport::refusal(QStringLiteral("FORBIDDEN"), {}, {{"reason", "LINK_EXPIRED"}, {"target", target()}}),
         QStringLiteral("LINK_EXPIRED"), false},
        {"rate limited", FakeTransport::refusal(QStringLiteral("RATE_LIMITED")), QStringLiteral("RATE_LIMITED"), true},
    };
    signedIn = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Drains status questions left open by the previous pass's controller, so that answer() in
        // this pass reaches the new one.
        while (answer("ClassroomJoinLinkStatus", FakeTransport::unreachable())) {}  // the last case's screen is gone
        openLink();
        auto c = make();
        const int redeems = sent("ClassroomRedeemJoinLink");
        ASSERT_TRUE(answer("ClassroomJoinLinkStatus", k.reply));
        EXPECT_EQ(c->step(), QStringLiteral("failure"));
        EXPECT_EQ(c->failureName(), k.failure);
        EXPECT_FALSE(c->messageTitle().isEmpty());
        EXPECT_EQ(c->canRetry(), k.retry);
        EXPECT_EQ(sent("ClassroomRedeemJoinLink"), redeems) << "a failed question never redeems";
        if (!k.retry) continue;
        const int asked = sent("ClassroomJoinLinkStatus");
        c->retry();
        flush();
        // The retry goes through the session read again before the status question, so that read
        // must be answered before the count is checked.
        answerMe();
        EXPECT_EQ(sent("ClassroomJoinLinkStatus"), asked + 1) << "the account is asked again";
        EXPECT_EQ(sent("ClassroomRedeemJoinLink"), redeems);
    }
}

} // namespace
} // namespace vl::day
