/*
 * Drives MyDayController through ApiFixture's transport, cache and controllable time, answering
 * its named operations one by one and reading back properties, card rows and recorded navigations.
 * Each test builds a controller with make(), answers requests by operation name, moves time
 * forward and checks what was sent, shown or written. setup() points the storages and hooks at the
 * fixture's in-memory containers (local, window, routes, states, signOuts, signOutFinished), so a
 * test sees exactly what the controller stored or asked the frame to do. The cases cover one
 * rebuild per turn, poll cadence, failure and retry, entering, row diffs, minute ticks, summary
 * re-reads, the flash banner, the coming days, sign-out and the top bar.
 */
#include "day/my_day/my_day_controller.h"

#include "day/my_day/card_summary.h"
#include "day/my_day/flash_banner.h"
#include "day/my_day/my_day_cards_model.h"
#include "day/my_day/my_day_test_fixture.h"
#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::day {
namespace {

using namespace testing;

// Every test starts with the fake clock at the date the texts assume (Monday 28/9), as the
// expected sentences show.
class MyDayControllerTest : public ApiFixture {
protected:
    // The viewer is already in the cache before any controller exists, so the top bar and greeting
    // are filled without answering ClassroomMe; TopBarAndPrepFoot reads the user name straight
    // after make().
    MyDayControllerTest() { cache.write(QStringLiteral("ClassroomMe"), {}, meData()); }

    // flush() runs right after construction so the work the constructor queued, such as the first
    // schedule read, has happened before a test counts requests.
    std::unique_ptr<MyDayController> make() {
        auto controller = std::make_unique<MyDayController>(setup());
        flush();
        return controller;
    }

    // Every service is set here; AMissingServiceIsRefusedAtConstruction removes them one at a time
    // from this complete setup.
    MyDaySetup setup() {
        MyDaySetup setup;
        setup.api = &api;
        setup.store = &store;
        setup.timers = &time;
        setup.clock = &time.clock();
        setup.texts = &appTable();
        // A key never written gives nullopt rather than an empty string, so the controller can
        // tell a missing value from a stored one.
        setup.localStorage.read = [this](const QString& key) -> std::optional<QString> {
            if (!local.contains(key)) return std::nullopt;
            return local.value(key);
        };
        setup.localStorage.write = [this](const QString& key, const QString& value) { local.insert(key, value); };
        // A missing key reads as an invalid QVariant through QHash::value's default.
        setup.windowStorage.read = [this](const QString& key) { return window.value(key); };
        setup.windowStorage.write = [this](const QString& key, const QVariant& value) { window.insert(key, value); };
        setup.windowStorage.remove = [this](const QString& key) { window.remove(key); };
        // Address and state go into two parallel lists, so routes[i] and states[i] describe the
        // same navigation.
        setup.hooks.navigate = [this](const QString& address, const QVariantMap& state) {
            routes << address;
            states << state;
        };
        // The finished callback is kept, not called, so a test decides when sign-out completes and
        // can watch signingOut in between.
        setup.hooks.signOut = [this](std::function<void()> finished) {
            ++signOuts;
            signOutFinished = std::move(finished);
        };
        return setup;
    }

    // Answers the oldest open request for `op` and lets nothing queued through: what it changes
    // is one more input of the current turn of the event loop.
    bool answerInThisTurn(const char* op, const QJsonObject& data) {
        // Scanning from index 0 makes the oldest unanswered request for the operation the one
        // answered; the index handed to answer() is its position in sent().
        for (std::size_t i = 0; i < transport.sent().size(); ++i) {
            const auto& s = transport.sent()[i];
            if (!s.answered && s.operationName() == QLatin1String(op)) {
                transport.answer(int(i), FakeTransport::data(data));
                return true;
            }
        }
        // No open request for the operation: callers wrap this in ASSERT_TRUE so a missing request
        // fails the test.
        return false;
    }
    // Builds the seven keys d1…d7 for the days after 28/9/2026, d1 = 2026-09-29 up to d7 =
    // 2026-10-05; each day gets only the given lessons whose date matches, so a lesson dated
    // 2026-09-30 lands under d2.
    static QJsonObject upcomingData(const QList<LessonSpec>& lessons = {}) {
        QJsonObject data;
        for (int i = 1; i <= 7; ++i) {
            const QString date = QDate(2026, 9, 28).addDays(i).toString(Qt::ISODate);
            QList<LessonSpec> that;
            for (const LessonSpec& l : lessons)
                if (l.date == date) that << l;
            data.insert(QStringLiteral("d%1").arg(i), dayJson(that, std::nullopt, true, date));
        }
        return data;
    }

    // A key with no card gives an empty object, so reading a field of a missing card yields an
    // undefined value instead of failing.
    QJsonObject row(const MyDayController& c, const QString& key) { return c.cards().card(key).value_or(QJsonObject()); }
    // Keys come back in model row order, which is the card order the controller chose.
    QStringList keys(const MyDayController& c) {
        QStringList out;
        for (int i = 0; i < c.cards().count(); ++i) out << c.cards().rowAt(i).value("key").toString();
        return out;
    }
    // Looks the key up in the same text table the controller uses, so expected messages follow the
    // table.
    QString text(const char* key, const QVariantMap& params = {}) { return appTable().t(key, params); }

    QHash<QString, QString> local;    // the computer's storage
    QHash<QString, QVariant> window;  // the window's storage
    // Every navigation the controller asked for, oldest first.
    QStringList routes;
    QList<QVariantMap> states;
    int signOuts = 0;
    // Empty until the sign-out hook has been called once.
    std::function<void()> signOutFinished;
};

// Times are minutes since midnight: 17 * 60 = 1020 is 17:00. kOpen has an open room, which puts
// polling on the 10 s cadence.
const LessonSpec kOpen{.subjectId = "subj-a", .start = 17 * 60, .end = 18 * 60, .state = "OPEN"};
// 19:00–19:40 with no state set; ClockTicksOnTheWholeMinutesOfTheClock shows its room opening at
// 18:45, fifteen minutes before the start.
const LessonSpec kLater{.subjectId = "subj-b", .className = "4B", .start = 19 * 60, .end = 19 * 60 + 40};

// Each lambda clears one of the five services and the construction must throw
// std::invalid_argument; the untouched setup must construct without throwing.
TEST_F(MyDayControllerTest, AMissingServiceIsRefusedAtConstruction) {
    // The frame services always give them: none is replaced by the real clock or timers.
    const std::function<void(MyDaySetup&)> drops[] = {
        [](MyDaySetup& s) { s.api = nullptr; },    [](MyDaySetup& s) { s.store = nullptr; },
        [](MyDaySetup& s) { s.timers = nullptr; }, [](MyDaySetup& s) { s.clock = nullptr; },
        [](MyDaySetup& s) { s.texts = nullptr; },
    };
    for (const auto& drop : drops) {
        MyDaySetup s = setup();
        drop(s);
        EXPECT_THROW(MyDayController{std::move(s)}, std::invalid_argument);
    }
    EXPECT_NO_THROW(MyDayController{setup()});
}

// The ended lesson with a session id starts one card summary read, and the first schedule answer
// starts one read of the coming days; both stay open so they can be answered inside the turn
// below.
TEST_F(MyDayControllerTest, InputsChangedInOneTurnRebuildTheCardsOnce) {
    LessonSpec ended = kOpen;
    ended.subjectId = "subj-e";
    ended.state = "ENDED";
    ended.sessionId = "cs-1";
    LessonSpec live = kOpen;
    live.start = 17 * 60 + 20;
    auto c = make();
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({ended, live})));
    ASSERT_EQ(open("ClassroomSessionCardSummary"), 1);
    ASSERT_EQ(open("ClassroomUpcomingDays"), 1);
    // Counts are taken after the first load so only the work of the turn below is measured.
    const MyDayController::Work before = c->work();
    QSignalSpy heading(c.get(), &MyDayController::headingChanged);
    QSignalSpy body(c.get(), &MyDayController::bodyChanged);
    QSignalSpy topBar(c.get(), &MyDayController::topBarChanged);

    // Six inputs, all in this turn.
    QJsonObject me = meData();
    QJsonObject viewer = me.value("me").toObject();
    viewer.insert("fullName", QString::fromUtf8("Trần Thị Lan"));
    me.insert("me", viewer);
    // A new full name changes the greeting and the top bar's user name.
    cache.write(QStringLiteral("ClassroomMe"), {}, me);                                  // the viewer
    // Adds kLater, so the sentence goes from 2 to 3 lessons and the schedule answer differs from
    // the one last parsed.
    cache.write(QStringLiteral("ClassroomMyDay"), {}, myDayData({ended, live, kLater}));  // the schedule
    // subj-a is the key of the live card, a copy of kOpen started at 17:20.
    ASSERT_TRUE(c->enter("subj-a"));                                                      // an enter
    ASSERT_TRUE(answerInThisTurn("ClassroomSessionCardSummary", cardSummaryData("cs-1", "COMPLETED")));  // a card read
    ASSERT_TRUE(answerInThisTurn("ClassroomUpcomingDays", upcomingData()));               // the coming days
    // The six inputs are now in: the checks below show each only marked the screen and none of
    // them rebuilt or parsed yet.
    time.advance(60'000);                                                                 // the minute
    EXPECT_EQ(c->work().rebuilds, before.rebuilds) << "nothing rebuilt inside the turn";
    EXPECT_EQ(c->work().parses, before.parses);

    // Running the posted events performs the single queued update: one parse because the schedule
    // changed, and one rebuild for all six inputs.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(c->work().rebuilds, before.rebuilds + 1);
    EXPECT_EQ(c->work().parses, before.parses + 1);
    EXPECT_EQ(heading.count(), 1);
    EXPECT_EQ(topBar.count(), 1);
    // The body group stays quiet because its values (still "lessons", no error, same empty line
    // and flash state) did not change.
    EXPECT_EQ(body.count(), 0) << "the body shows lessons still";
    QStringList shownKeys = keys(*c);
    shownKeys.sort();
    EXPECT_EQ(shownKeys, (QStringList{"subj-a", "subj-b", "subj-e"}));
    // The enter still in flight survives the rebuild: the card keeps its busy action.
    EXPECT_EQ(row(*c, "subj-a").value("actionKind"), "entering");
    EXPECT_EQ(c->userName(), QString::fromUtf8("Trần Thị Lan"));

    // A second pass finds nothing queued, so the update was not posted twice.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(c->work().rebuilds, before.rebuilds + 1) << "once";
}

TEST_F(MyDayControllerTest, AnAnswerEqualToTheShownDayChangesNothing) {
    auto c = make();
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kOpen, kLater})));
    const MyDayController::Work before = c->work();
    QSignalSpy heading(c.get(), &MyDayController::headingChanged);
    QSignalSpy body(c.get(), &MyDayController::bodyChanged);
    QSignalSpy topBar(c.get(), &MyDayController::topBarChanged);
    QSignalSpy rows(&c->cards(), &QAbstractItemModel::dataChanged);

    // kOpen's room is open, so the next poll goes out 10 s after the answer.
    advance(10'000);  // a room is open: the next poll
    ASSERT_EQ(sent("ClassroomMyDay"), 2);
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kOpen, kLater})));
    EXPECT_EQ(c->work().parses, before.parses) << "the same answer is not parsed again";
    EXPECT_EQ(c->work().rebuilds, before.rebuilds);
    // An answer equal to the parsed one is not parsed, so no property group and no row emits
    // anything.
    EXPECT_EQ(heading.count() + body.count() + topBar.count() + rows.count(), 0);

    advance(10'000);
    // Dropping kLater changes the answer: it is parsed once and the sentence now counts one
    // lesson.
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kOpen})));
    EXPECT_EQ(c->work().parses, before.parses + 1);
    EXPECT_EQ(heading.count(), 1) << "the sentence counts one lesson";
}

// The controller is freed while the room entry read is out; answering it afterwards must neither
// navigate nor record an entered room in the store.
TEST_F(MyDayControllerTest, AScreenLeftWhileEnteringHearsNothingOfTheAnswer) {
    // The entry read is tied to the screen: its answer would otherwise act on a freed one.
    auto c = make();
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kOpen})));
    ASSERT_TRUE(c->enter("subj-a"));
    flush();
    ASSERT_EQ(open("ClassroomRoomEntry"), 1);
    c.reset();
    ASSERT_TRUE(answerData("ClassroomRoomEntry", {{"roomEntry", QJsonValue::Null}}));
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_FALSE(store.entered());
}

// Each step answers the schedule and then checks the next read comes exactly one interval after
// that answer: one millisecond early there is none, at the interval there is one more.
TEST_F(MyDayControllerTest, PollCadenceFollowsEachAnswer) {
    auto c = make();
    ASSERT_EQ(sent("ClassroomMyDay"), 1) << "read at once, cache and network";

    struct Step {
        const char* label;
        QList<LessonSpec> lessons;
        std::optional<LessonSpec> next;
        qint64 intervalMs;
    };
    LessonSpec ended = kOpen;
    ended.state = "ENDED";
    ended.sessionId = "cs-1";
    LessonSpec locked = kOpen;
    locked.state = "ROOM_LOCKED";
    LessonSpec removed = kOpen;
    removed.state = "REMOVED";
    LessonSpec nextOpen = kLater;
    nextOpen.date = "2026-09-29";
    nextOpen.state = "OPEN";
    // An open, locked or removed room, or the next lesson's open room, keeps the 10 s cadence; an
    // ended room or lessons not yet live fall back to 60 s.
    const Step steps[] = {
        {"a room is open", {kOpen}, std::nullopt, 10'000},
        {"it ended", {ended}, std::nullopt, 60'000},
        {"the next lesson's room is open", {ended}, nextOpen, 10'000},
        {"a room is locked", {locked}, std::nullopt, 10'000},
        {"the account was removed", {removed}, std::nullopt, 10'000},
        {"nothing live", {kLater}, std::nullopt, 60'000},
    };
    // Counts the schedule reads sent so far, starting from the one made at construction.
    int reads = 1;
    for (const Step& step : steps) {
        ASSERT_TRUE(answerData("ClassroomMyDay", myDayData(step.lessons, step.next))) << step.label;
        advance(step.intervalMs - 1);
        EXPECT_EQ(sent("ClassroomMyDay"), reads) << step.label;
        advance(1);
        EXPECT_EQ(sent("ClassroomMyDay"), ++reads) << step.label;
    }
}

// Timeline: request at 0, answer at 25 s, next request at 35 s, answer (ended) at 42 s, next
// request at 102 s.
TEST_F(MyDayControllerTest, TheNextReadIsTimedFromTheAnswerAndReadsNeverStack) {
    auto c = make();
    // A slow network: the first answer takes 25 s, longer than either interval.
    advance(25'000);
    // While one schedule read is unanswered no second one is sent, even past both intervals.
    EXPECT_EQ(sent("ClassroomMyDay"), 1) << "no second read while one is out";
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kOpen})));
    advance(9'999);
    EXPECT_EQ(sent("ClassroomMyDay"), 1);
    advance(1);
    EXPECT_EQ(sent("ClassroomMyDay"), 2) << "ten seconds after the answer, not after the request";

    // The room closes while the next answer is slow: a minute after that answer.
    LessonSpec ended = kOpen;
    ended.state = "ENDED";
    ended.sessionId = "cs-1";
    advance(7'000);
    // The answer shows an ended room, so the following read is timed on the 60 s cadence from this
    // answer.
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({ended})));
    advance(59'999);
    EXPECT_EQ(sent("ClassroomMyDay"), 2);
    advance(1);
    EXPECT_EQ(sent("ClassroomMyDay"), 3);
}

// With no answer yet there is no known live room, so after a failed first read the quiet 60 s
// cadence applies.
TEST_F(MyDayControllerTest, AFailedFirstReadIsTriedAgainAfterAMinute) {
    auto c = make();
    answer("ClassroomMyDay", FakeTransport::unreachable());
    ASSERT_EQ(c->bodyName(), "error");
    advance(59'999);
    EXPECT_EQ(sent("ClassroomMyDay"), 1) << "no answer yet: the quiet cadence";
    advance(1);
    EXPECT_EQ(sent("ClassroomMyDay"), 2);
    // Once an answer with an open room arrives the cadence switches to 10 s.
    answerData("ClassroomMyDay", myDayData({kOpen}));
    EXPECT_EQ(c->bodyName(), "lessons");
    advance(10'000);
    EXPECT_EQ(sent("ClassroomMyDay"), 3) << "an open room: the live cadence";
}

TEST_F(MyDayControllerTest, HiddenWindowReadsNothingAndOnceWhenShown) {
    auto c = make();
    answerData("ClassroomMyDay", myDayData({kOpen}));

    // Hidden for five minutes: not one schedule read is sent.
    c->setWindowVisible(false);
    advance(5 * 60'000);
    EXPECT_EQ(sent("ClassroomMyDay"), 1) << "no polling while hidden";

    // Showing the window reads once at once; showing it again while that read is out adds nothing.
    c->setWindowVisible(true);
    EXPECT_EQ(sent("ClassroomMyDay"), 2) << "one read at once";
    c->setWindowVisible(true);
    advance(30'000);
    EXPECT_EQ(sent("ClassroomMyDay"), 2) << "the read in flight is the only one";

    // Polling resumes on the normal cadence, timed from this answer.
    answerData("ClassroomMyDay", myDayData({kOpen}));
    advance(10'000);
    EXPECT_EQ(sent("ClassroomMyDay"), 3) << "the cadence resumes after the answer";
}

// A failed poll after a good answer keeps the body and every card: no rows removed and no model
// reset.
TEST_F(MyDayControllerTest, FailedPollKeepsTheCardsAndPollingGoesOn) {
    auto c = make();
    answerData("ClassroomMyDay", myDayData({kOpen, kLater}));
    ASSERT_EQ(c->bodyName(), "lessons");
    QSignalSpy removed(&c->cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(&c->cards(), &QAbstractItemModel::modelReset);

    advance(10'000);
    answer("ClassroomMyDay", FakeTransport::unreachable());
    EXPECT_EQ(c->bodyName(), "lessons");
    EXPECT_EQ(keys(*c), (QStringList{"subj-a", "subj-b"}));
    EXPECT_EQ(removed.count() + resets.count(), 0);

    // The failed poll left the 10 s cadence of the last good answer in place: reads at 0, 10 s and
    // 20 s.
    advance(10'000);
    EXPECT_EQ(sent("ClassroomMyDay"), 3) << "the last known cadence goes on";
}

// Each case maps one kind of failed first read to the text key of the error shown: unreachable
// network or a 503 from the server.
TEST_F(MyDayControllerTest, FirstReadFailureShowsTheErrorAndRetryReadsAgain) {
    const struct {
        api::TransportReply reply;
        const char* text;
    } cases[] = {
        {FakeTransport::unreachable(), "s18.boardErrText"},
        {FakeTransport::json(503, {}), "bootErrorServer"},
    };
    for (const auto& k : cases) {
        // Clearing the cache keeps the previous case's schedule from answering this controller
        // from the cache; the viewer is written back so the heading stays filled.
        cache.clear();
        cache.write(QStringLiteral("ClassroomMe"), {}, meData());
        auto c = make();
        EXPECT_EQ(c->bodyName(), "loading");
        // While loading the sentence says the schedule is being read; once the read fails it keeps
        // only the date.
        EXPECT_EQ(c->sentence(), "Hôm nay thứ Hai, 28/9 — đang tải lịch học…");
        answer("ClassroomMyDay", k.reply);
        EXPECT_EQ(c->bodyName(), "error");
        EXPECT_EQ(c->errorText(), text(k.text));
        EXPECT_EQ(c->sentence(), "Hôm nay thứ Hai, 28/9.");

        const int before = sent("ClassroomMyDay");
        // A second retry while the first one's read is out sends nothing more.
        c->retry();
        c->retry();
        EXPECT_EQ(sent("ClassroomMyDay"), before + 1);
        EXPECT_EQ(c->bodyName(), "loading");
        answerData("ClassroomMyDay", myDayData({kLater}));
        EXPECT_EQ(c->bodyName(), "lessons");
        EXPECT_EQ(c->sentence(), "Hôm nay thứ Hai, 28/9 — bạn có 1 buổi học.");
        EXPECT_EQ(c->greeting(), "Chào Mai!");
    }
}

// The viewer's account kind and the day's answer choose the body: a parent account, a teacher not
// enrolled (third argument false), or a teacher with no lessons today, with or without a next
// lesson.
TEST_F(MyDayControllerTest, BodyFollowsTheAccountAndTheDay) {
    LessonSpec tomorrow = kLater;
    tomorrow.date = "2026-09-30";
    const struct {
        const char* kind;
        QJsonObject day;
        const char* body;
        QString emptyLine;
    } cases[] = {
        {"PARENT", myDayData({}, std::nullopt, false), "parent", {}},
        {"TEACHER", myDayData({}, std::nullopt, false), "notEnrolled", {}},
        {"TEACHER", myDayData({}), "empty", "Chưa có buổi nào sắp tới."},
        {"TEACHER", myDayData({}, tomorrow), "empty", "Buổi tiếp theo: ngày kia (Thứ Tư 30/9) lúc 19:00 — Tiếng Anh · 4B"},
    };
    for (const auto& k : cases) {
        cache.clear();
        cache.write(QStringLiteral("ClassroomMe"), {}, meData(k.kind));
        auto c = make();
        answerData("ClassroomMyDay", k.day);
        EXPECT_EQ(c->bodyName(), k.body) << k.body;
        if (!k.emptyLine.isEmpty()) {
            EXPECT_EQ(c->emptyLine(), k.emptyLine);
        }
        // In all four cases the sentence gives only the date, with no lesson count.
        EXPECT_EQ(c->sentence(), "Hôm nay thứ Hai, 28/9.");
    }
}

// Runs once for a plain lesson and once for a lesson with a channel session; the card's key is the
// channel session id when there is one, else the subject id.
TEST_F(MyDayControllerTest, DoublePressEntersOnceThenGoesToTheRoomCheck) {
    LessonSpec channel = kOpen;
    channel.subjectId = "subj-c";
    channel.channelSessionId = "ch-9";
    channel.className = "5C";
    for (const LessonSpec& lesson : {kOpen, channel}) {
        routes.clear();
        auto c = make();
        answerData("ClassroomMyDay", myDayData({lesson}));
        const QString key = lesson.channelSessionId.isEmpty() ? lesson.subjectId : lesson.channelSessionId;
        // An older card session is stored first so the test can see the enter either replace it or
        // remove it.
        window.insert(kCardSessionKey, cardSessionToValue({"subj-old", "ch-old"}));

        EXPECT_TRUE(c->enter(key));
        // The second press on the same card is refused while the first enter is in flight.
        EXPECT_FALSE(c->enter(key));
        flush();
        ASSERT_EQ(open("ClassroomRoomEntry"), 1);
        EXPECT_EQ(row(*c, key).value("actionKind"), "entering");
        EXPECT_EQ(row(*c, key).value("actionLabel"), "Đang vào lớp…");

        // A poll in between keeps the card's busy state.
        advance(10'000);
        // A poll answered between press and entry answer must not reset the card's busy state.
        answerData("ClassroomMyDay", myDayData({lesson}));
        EXPECT_EQ(row(*c, key).value("actionKind"), "entering");

        // The entry read carries sessionId only for the channel lesson.
        QJsonObject expected{{"subjectId", lesson.subjectId}};
        if (!lesson.channelSessionId.isEmpty()) expected.insert("sessionId", lesson.channelSessionId);
        EXPECT_EQ(last("ClassroomRoomEntry")->variables(), expected);
        if (lesson.channelSessionId.isEmpty()) {
            EXPECT_FALSE(window.contains(kCardSessionKey)) << "any other card forgets the last channel session";
        } else {
            EXPECT_EQ(cardSessionIdFor(window.value(kCardSessionKey), lesson.subjectId), lesson.channelSessionId);
        }

        // A successful entry records the subject and the clock's wall time in the store and then
        // navigates to the room check for that subject.
        answerData("ClassroomRoomEntry", {{"roomEntry", QJsonValue::Null}});
        ASSERT_TRUE(store.entered());
        EXPECT_EQ(store.entered()->subjectId, lesson.subjectId);
        EXPECT_EQ(store.entered()->atMs, time.clock().wallMs());
        EXPECT_EQ(routes, QStringList{"/lop/" + lesson.subjectId + "/kiem-tra"});
    }
}

// The failed entry's notice appears only on the pressed card; the other card, with a student role,
// stays untouched and pressable.
TEST_F(MyDayControllerTest, FailedEntryShowsThatCardsNoticeOnly) {
    LessonSpec other = kOpen;
    other.subjectId = "subj-z";
    other.className = "9Z";
    other.role = "STUDENT";
    auto c = make();
    answerData("ClassroomMyDay", myDayData({kOpen, other}));

    c->enter("subj-a");
    flush();
    answer("ClassroomRoomEntry", FakeTransport::unreachable());
    const QJsonObject failed = row(*c, "subj-a");
    EXPECT_EQ(failed.value("actionKind"), "enter");
    EXPECT_TRUE(failed.value("failed").toBool());
    EXPECT_EQ(failed.value("failureTitle"), "Chưa vào được lớp");
    EXPECT_EQ(failed.value("failureText"), "Kiểm tra mạng rồi bấm Kiểm tra và vào lớp lại.");
    EXPECT_FALSE(row(*c, "subj-z").value("failed").toBool());
    EXPECT_TRUE(routes.isEmpty());
    EXPECT_FALSE(store.entered());

    // The other card stays pressable; its press clears the first card's notice.
    EXPECT_TRUE(c->enter("subj-z"));
    flush();
    EXPECT_FALSE(row(*c, "subj-a").value("failed").toBool());
    answer("ClassroomRoomEntry", FakeTransport::refusal("FORBIDDEN"));
    // A refusal on the student card gives a notice worded with that card's own action.
    EXPECT_EQ(row(*c, "subj-z").value("failureText"), "Kiểm tra mạng rồi bấm Vào lớp lại.");
}

// Cards are ordered by start: the open 16:00 class, then 17:00, then 19:00.
TEST_F(MyDayControllerTest, PollsChangeRowsNeverReset) {
    auto c = make();
    const LessonSpec early{.subjectId = "subj-e", .className = "1E", .start = 16 * 60, .end = 17 * 60 + 50, .state = "OPEN"};
    answerData("ClassroomMyDay", myDayData({kOpen, kLater, early}));
    ASSERT_EQ(keys(*c), (QStringList{"subj-e", "subj-a", "subj-b"}));

    QSignalSpy resets(&c->cards(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&c->cards(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&c->cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&c->cards(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&c->cards(), &QAbstractItemModel::dataChanged);

    // The same answer: nothing to tell.
    advance(10'000);
    answerData("ClassroomMyDay", myDayData({kOpen, kLater, early}));
    EXPECT_EQ(inserted.count() + removed.count() + moved.count() + changed.count(), 0);

    // The early class ends (moves to the bottom, pill and action change), a new one arrives,
    // the later one is cancelled.
    LessonSpec endedEarly = early;
    endedEarly.state = "ENDED";
    endedEarly.sessionId = "cs-e";
    const LessonSpec added{.subjectId = "subj-n", .className = "2N", .start = 18 * 60 + 30, .end = 19 * 60};
    advance(10'000);
    // The early class ends and moves last, an 18:30 class arrives and kLater is gone: new order
    // subj-a, subj-n, subj-e, reached by one remove, one insert and one move instead of a reset.
    answerData("ClassroomMyDay", myDayData({kOpen, endedEarly, added}));
    EXPECT_EQ(keys(*c), (QStringList{"subj-a", "subj-n", "subj-e"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(row(*c, "subj-e").value("pill"), "Đã học xong");
    EXPECT_EQ(row(*c, "subj-e").value("actionKind"), "review");
}

TEST_F(MyDayControllerTest, ClockTickOpensALockedCardWithoutARead) {
    // At 18:44 kLater's room opens in one minute, so its card counts down and refuses to enter.
    time.clock().setWallMs(at(18, 44));
    auto c = make();
    answerData("ClassroomMyDay", myDayData({kLater}));
    EXPECT_EQ(row(*c, "subj-b").value("actionLabel"), "Còn 1 phút");
    EXPECT_FALSE(c->enter("subj-b")) << "a locked card does not enter";

    // The minute tick at 18:45 alone turns the card to enter; the 60 s poll sent at the same
    // moment is still unanswered.
    advance(60'000);
    ASSERT_EQ(open("ClassroomMyDay"), 1) << "the poll is still unanswered";
    EXPECT_EQ(row(*c, "subj-b").value("actionKind"), "enter");
    EXPECT_EQ(row(*c, "subj-b").value("actionLabel"), "Kiểm tra và vào lớp");
}

TEST_F(MyDayControllerTest, ClockTicksOnTheWholeMinutesOfTheClock) {
    // Starting at 18:40:45, the first tick comes 15 s later at 18:41:00, on the clock's whole
    // minute rather than 60 s after start.
    time.clock().setWallMs(at(18, 40, 45));  // the room opens at 18:45
    auto c = make();
    answerData("ClassroomMyDay", myDayData({kLater}));
    struct Step {
        qint64 advanceMs;
        const char* label;
        const char* at;
    };
    // Between whole minutes the label keeps the value from the last tick, e.g. still "Còn 4 phút"
    // at 18:41:59.999.
    const Step steps[] = {
        {0, "Còn 5 phút", "18:40:45"},
        {14'999, "Còn 5 phút", "18:40:59.999"},
        {1, "Còn 4 phút", "18:41:00"},
        {59'999, "Còn 4 phút", "18:41:59.999"},
        {1, "Còn 3 phút", "18:42:00"},
        {3 * 60'000 - 1, "Còn 1 phút", "18:44:59.999"},
        {1, "Kiểm tra và vào lớp", "18:45:00"},
    };
    for (const Step& step : steps) {
        advance(step.advanceMs);
        EXPECT_EQ(row(*c, "subj-b").value("actionLabel").toString(), QString::fromUtf8(step.label)) << step.at;
    }
}

// The cache holds a completed record for cs-built and a building one for cs-building before the
// controller exists.
TEST_F(MyDayControllerTest, EndedCardReadsItsSummaryByTheCachedRecord) {
    LessonSpec built = kOpen;
    built.state = "ENDED";
    built.sessionId = "cs-built";
    LessonSpec building = kLater;
    building.state = "ENDED";
    building.sessionId = "cs-building";
    const QJsonObject builtVars{{"sessionId", "cs-built"}};
    cache.write(QStringLiteral("ClassroomSessionCardSummary"), builtVars, cardSummaryData("cs-built", "COMPLETED", 18, 20, 7, 21));
    cache.write(QStringLiteral("ClassroomSessionCardSummary"), {{"sessionId", "cs-building"}},
                cardSummaryData("cs-building", "BUILDING"));

    auto c = make();
    answerData("ClassroomMyDay", myDayData({built, building}));
    flush();
    // Only the building record is read; the completed one is shown from the cache.
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1) << "a built record in the cache is not read again";
    EXPECT_EQ(last("ClassroomSessionCardSummary")->variables().value("sessionId"), "cs-building");
    EXPECT_EQ(row(*c, "subj-a").value("summaryText"), "Tham gia 18/21 · 7 sao");
    EXPECT_EQ(row(*c, "subj-b").value("summaryState"), "building");
    EXPECT_EQ(row(*c, "subj-b").value("summaryText"), "Đang tổng hợp…");

    // Polls do not read the summaries again.
    advance(60'000);
    answerData("ClassroomMyDay", myDayData({built, building}));
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1);

    // A failed summary read leaves the cached building record on the card and its review action.
    answer("ClassroomSessionCardSummary", FakeTransport::unreachable());
    EXPECT_EQ(row(*c, "subj-b").value("summaryState"), "building") << "the cached data still speaks";
    EXPECT_EQ(row(*c, "subj-b").value("actionKind"), "review");
}

// An ended card's record in state BUILDING is read again kBuildingPollMs after each answer, one
// read at a time, until it comes back completed.
TEST_F(MyDayControllerTest, AnEndedCardReadsItsRecordAgainUntilItIsBuilt) {
    LessonSpec ended = kOpen;
    ended.state = "ENDED";
    ended.sessionId = "cs-1";
    auto c = make();
    answerData("ClassroomMyDay", myDayData({ended, kLater}));
    ASSERT_EQ(sent("ClassroomSessionCardSummary"), 1);
    advance(30'000);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1) << "one read at a time";

    answerData("ClassroomSessionCardSummary", cardSummaryData("cs-1", "BUILDING"));
    EXPECT_EQ(row(*c, "subj-a").value("summaryState"), "building");
    advance(kBuildingPollMs - 1);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1);
    advance(1);
    ASSERT_EQ(sent("ClassroomSessionCardSummary"), 2);
    EXPECT_EQ(last("ClassroomSessionCardSummary")->variables().value("sessionId"), "cs-1");
    advance(3 * kBuildingPollMs);
    // Three intervals pass with the second read unanswered and no third read goes out.
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 2) << "no new read while one is unanswered";

    answer("ClassroomSessionCardSummary", FakeTransport::unreachable());
    EXPECT_EQ(row(*c, "subj-a").value("summaryState"), "building") << "the cached record still speaks";
    advance(kBuildingPollMs - 1);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 2) << "the next read is due an interval after the answer";
    advance(1);
    // The failed read still schedules the next one an interval after its answer.
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 3) << "a failed read does not end the re-reads";

    answerData("ClassroomSessionCardSummary", cardSummaryData("cs-1", "COMPLETED", 18, 20, 7, 0));
    EXPECT_EQ(row(*c, "subj-a").value("summaryState"), "ready");
    EXPECT_EQ(row(*c, "subj-a").value("summaryText"), "Tham gia 18/20 · 7 sao");
    advance(5 * 60'000);
    // Once completed, five more minutes bring no further reads.
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 3) << "a built record is not read again";
}

// A card with the student role reads its record through ClassroomMyCardSummary; the re-reads pause
// while the window is hidden and stop when the card leaves the schedule.
TEST_F(MyDayControllerTest, ARecordIsNotReadAgainWhileHiddenNorAfterItsCardLeft) {
    LessonSpec mine = kOpen;
    mine.state = "ENDED";
    mine.sessionId = "cs-2";
    mine.role = "STUDENT";
    const QJsonObject building{
        {"mySessionRecord", QJsonObject{{"header", QJsonObject{{"sessionId", "cs-2"}, {"status", "BUILDING"}}},
                                        {"starsTotal", 0},
                                        {"participated", true}}}};
    auto c = make();
    answerData("ClassroomMyDay", myDayData({mine, kLater}));
    answerData("ClassroomMyCardSummary", building);

    c->setWindowVisible(false);
    advance(60'000);
    EXPECT_EQ(sent("ClassroomMyCardSummary"), 1) << "nothing while the window is hidden";

    // Showing the window restarts the re-read timer from that moment, and also sends the schedule
    // read answered below.
    c->setWindowVisible(true);
    advance(kBuildingPollMs - 1);
    EXPECT_EQ(sent("ClassroomMyCardSummary"), 1);
    advance(1);
    EXPECT_EQ(sent("ClassroomMyCardSummary"), 2) << "shown again, the re-reads resume";
    answerData("ClassroomMyCardSummary", building);

    // The schedule read made on showing answers without the ended card.
    ASSERT_TRUE(answerData("ClassroomMyDay", myDayData({kLater})));
    advance(5 * 60'000);
    EXPECT_EQ(sent("ClassroomMyCardSummary"), 2) << "the card left: its record is not read again";
}

TEST_F(MyDayControllerTest, FlashRereadsEvery3sWhileTheRecordBuilds) {
    // The store holds a flash naming session cs-1 of subj-a with a review quiz titled "Ôn tập".
    store.setFlash(frame::Flash{frame::Flash::Kind::Success, "Đã kết thúc buổi Tiếng Anh", "Mọi người đã ra khỏi lớp.",
                                frame::FlashReview{"subj-a", "cs-1", "Ôn tập"}});
    auto c = make();
    // The controller takes the flash out of the store during construction, so the store is empty
    // at once.
    EXPECT_FALSE(store.flash()) << "taken from the store at once";
    const FlashBanner& flash = c->flash();
    // The banner waits for the first schedule answer before it is shown.
    EXPECT_FALSE(c->flashShown()) << "not during the first load";
    answerData("ClassroomMyDay", myDayData({kLater}));
    EXPECT_TRUE(c->flashShown());
    EXPECT_EQ(flash.title(), "Đã kết thúc buổi Tiếng Anh");
    EXPECT_TRUE(flash.building());

    ASSERT_EQ(sent("ClassroomSessionCardSummary"), 1);
    answerData("ClassroomSessionCardSummary", cardSummaryData("cs-1", "BUILDING"));
    // While the record builds the banner re-reads it every 3 s: nothing at 2 999 ms, one read at 3
    // 000 ms.
    advance(2'999);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1);
    advance(1);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 2);
    answerData("ClassroomSessionCardSummary", cardSummaryData("cs-1", "COMPLETED", 18, 20, 7, 25));
    EXPECT_FALSE(flash.building());
    // Once completed the text joins the flash's own line, the attendance and stars summary and the
    // quiz's saved results.
    EXPECT_EQ(flash.text(), "Mọi người đã ra khỏi lớp. Tham gia 18/20 · 7 sao · quiz “Ôn tập” đã lưu kết quả.");
    advance(30'000);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 2) << "a built record is not read again";

    // The banner's review navigates to the session's review page and marks the state with
    // fromMyDay.
    c->flash().openReview();
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0], "/class/subj-a/session/cs-1/review");
    EXPECT_EQ(states[0].value("fromMyDay"), true);
}

// A failed record read stops the building state and the re-reads but leaves the review available,
// with an empty text since the flash had none.
TEST_F(MyDayControllerTest, FlashReadErrorStopsAndLeavesTheReview) {
    store.setFlash(frame::Flash{frame::Flash::Kind::Info, "Đã kết thúc buổi Tiếng Anh", std::nullopt,
                                frame::FlashReview{"subj-a", "cs-1", std::nullopt}});
    auto c = make();
    answer("ClassroomSessionCardSummary", FakeTransport::unreachable());
    EXPECT_FALSE(c->flash().building());
    EXPECT_TRUE(c->flash().reviewable());
    EXPECT_EQ(c->flash().text(), "");
    advance(30'000);
    EXPECT_EQ(sent("ClassroomSessionCardSummary"), 1);
}

TEST_F(MyDayControllerTest, UpcomingDaysAreOneRequestAndTheOpenStateIsKept) {
    // An unreadable stored open state counts as closed.
    local.insert("velinora.upcomingOpen", "garbage");
    LessonSpec assisting = kLater;
    assisting.role = "ASSISTANT";
    auto c = make();
    // The coming days are read only after the first schedule answer, in one request for seven
    // days.
    EXPECT_EQ(sent("ClassroomUpcomingDays"), 0) << "only after the first load";
    answerData("ClassroomMyDay", myDayData({assisting}));
    ASSERT_EQ(sent("ClassroomUpcomingDays"), 1);
    const QJsonObject vars = last("ClassroomUpcomingDays")->variables();
    EXPECT_EQ(vars.value("d1"), "2026-09-29");
    EXPECT_EQ(vars.value("d7"), "2026-10-05");
    EXPECT_FALSE(c->upcoming().open()) << "unreadable means closed";
    EXPECT_FALSE(c->upcoming().shown());
    // Today the viewer only assists, so the quiz entry stays hidden until the coming days show a
    // lesson they teach.
    EXPECT_FALSE(c->quizEntryShown()) << "an assistant today: unknown until the coming days are read";

    LessonSpec teaching = kLater;
    teaching.date = "2026-09-30";
    QJsonObject data;
    for (int i = 1; i <= 7; ++i) {
        const QString date = QDate(2026, 9, 28).addDays(i).toString(Qt::ISODate);
        data.insert(QStringLiteral("d%1").arg(i), date == teaching.date ? dayJson({teaching}, std::nullopt, true, date)
                                                                         : dayJson({}, std::nullopt, true, date));
    }
    // Only 30/9 has a lesson, kLater with its default role, so the block shows one lesson and the
    // quiz entry appears.
    answerData("ClassroomUpcomingDays", data);
    EXPECT_TRUE(c->upcoming().shown());
    EXPECT_EQ(c->upcoming().countText(), "· 1 buổi");
    EXPECT_EQ(c->upcoming().nextLine(), "Buổi gần nhất: Thứ Tư 30/9 · 19:00 · Tiếng Anh · 4B");
    EXPECT_TRUE(c->quizEntryShown()) << "main teacher in the coming days";

    // Toggling opens the block and stores "1" under the open-state key.
    c->upcoming().toggle();
    EXPECT_TRUE(c->upcoming().open());
    EXPECT_EQ(local.value("velinora.upcomingOpen"), "1");
}

// The second press while signing out does not call the hook again; signingOut clears only when the
// hook's callback runs.
TEST_F(MyDayControllerTest, SignOutIgnoresRepeatedPresses) {
    auto c = make();
    c->signOut();
    c->signOut();
    EXPECT_EQ(signOuts, 1);
    EXPECT_TRUE(c->signingOut());
    signOutFinished();
    EXPECT_FALSE(c->signingOut());
}

TEST_F(MyDayControllerTest, TopBarAndPrepFoot) {
    auto c = make();
    // The top bar comes from the cached viewer; the initials are the first letters of the name's
    // first and last words.
    EXPECT_EQ(c->userName(), "Trần Thị Mai");
    EXPECT_EQ(c->userInitials(), "TM");
    EXPECT_EQ(c->schoolName(), "Trường Demo");

    LessonSpec second = kLater;
    // A second lesson of the same subject today gets the key subj-a#2 and shares the first
    // lesson's preparation, so one plan read serves both.
    second.subjectId = "subj-a";
    second.className = "3A";
    answerData("ClassroomMyDay", myDayData({kOpen, second}));
    flush();
    // One plan read for the shared preparation of subj-a today.
    ASSERT_EQ(sent("ClassroomSessionPlan"), 1);
    EXPECT_EQ(last("ClassroomSessionPlan")->variables(), (QJsonObject{{"subjectId", "subj-a"}, {"date", kToday}}));
    EXPECT_EQ(keys(*c), (QStringList{"subj-a", "subj-a#2"}));
    EXPECT_EQ(row(*c, "subj-a#2").value("prepText"), "Dùng chung phần soạn với buổi 17:00");

    const auto item = [](const char* id) {
        return QJsonObject{{"id", id},           {"__typename", "SessionPlanItem"}, {"kind", "TIMER"},
                           {"title", "Khởi động"}, {"durationS", 300},        {"quickCheckKind", QJsonValue::Null},
                           {"optionCount", QJsonValue::Null}, {"shared", false}, {"materialId", QJsonValue::Null},
                           {"done", false},       {"quizId", QJsonValue::Null}, {"quizItemCount", QJsonValue::Null},
                           {"quizReady", QJsonValue::Null}};
    };
    // With the plan answered, both cards show its title and its two activities; the second card
    // keeps its shared-preparation prefix.
    answerData("ClassroomSessionPlan",
               {{"sessionPlan", QJsonObject{{"subjectId", "subj-a"}, {"date", kToday}, {"updatedAt", iso(at(8, 0))},
                                            {"lessonTitle", "Ôn tập"}, {"items", QJsonArray{item("p-1"), item("p-2")}}}}});
    EXPECT_EQ(row(*c, "subj-a").value("prepText"), "Ôn tập · 2 hoạt động đã soạn");
    EXPECT_EQ(row(*c, "subj-a#2").value("prepText"), "Dùng chung phần soạn với buổi 17:00 · Ôn tập · 2 hoạt động đã soạn");

    c->openPrep("subj-a", kToday);
    c->openQuizzes();
    // subj-a has not ended, so openReview navigates nowhere and only the prep and quiz routes are
    // recorded.
    c->openReview("subj-a");  // not ended: no review
    EXPECT_EQ(routes, (QStringList{"/class/subj-a/lesson-prep/2026-09-28", "/quizzes"}));
}

} // namespace
} // namespace vl::day
