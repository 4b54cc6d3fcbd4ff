// The screen as the window shows it: MyDayScreen.qml over a real controller, driven by object
// names, with every body state drawn and QML kept free of warnings.
#include "app/frame/testing/screen_frame_rig.h"
#include "app/ui/ui_setup.h"
#include "day/my_day/my_day_controller.h"
#include "day/my_day/my_day_test_fixture.h"
#include "text/tables.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velinora_DayPlugin)

namespace vl::day {
namespace {

using namespace testing;

// Collects Qt warnings while alive.
class WarningLog {
public:
    // The handler is a captureless lambda, so the list it fills must be static; clearing it first
    // means each fixture starts with no messages from an earlier test.
    WarningLog() {
        messages().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Debug and info messages and lines starting with "[api]" are not counted; every
            // warning, critical or fatal message is recorded.
            if (type != QtDebugMsg && type != QtInfoMsg && !text.startsWith(QLatin1String("[api]"))) messages().append(text);
        });
    }
    // Puts back whatever handler was installed before this log.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // Hands over the messages gathered so far and leaves the list empty, so a later take sees only
    // newer messages.
    QStringList take() { return std::exchange(messages(), {}); }

private:
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_;
};

// Depth-first walk from `item`, appending every item whose objectName matches, a parent before its
// children.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children) collect(child, name, out);
}

class MyDayScreenTest : public ApiFixture {
protected:
    // The cache is primed with a teacher's ClassroomMe answer, so the account is already known
    // when the screen opens.
    void SetUp() override {
        ui::loadFonts();
        ui::installImageProviders(engine);
        cache.write(QStringLiteral("ClassroomMe"), {}, meData());
    }

    // The controller runs over the fixture's fake API, store and time, with navigation recorded
    // into `routes`; the storage hooks and signOut stay empty and are skipped. The flush before
    // loading QML lets the controller's first work go out.
    void openScreen() {
        MyDaySetup setup;
        setup.api = &api;
        setup.store = &store;
        setup.timers = &time;
        setup.clock = &time.clock();
        setup.texts = &appTable();
        setup.hooks.navigate = [this](const QString& address, const QVariantMap&) { routes << address; };
        controller = std::make_unique<MyDayController>(std::move(setup));
        flush();
        // An inline QML wrapper imports the Day module and gives MyDayScreen a fixed 1200×900 size
        // so its layout has room.
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velinora.Day\nMyDayScreen { width: 1200; height: 900 }\n",
                          QUrl(QStringLiteral("qrc:/inline/MyDayTest.qml")));
        ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
        // `model` and `frame` are given as initial properties so the screen's bindings see them
        // from their first evaluation; `screen` takes ownership of the created item.
        screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(controller.get())},
             {QStringLiteral("frame"), QVariant::fromValue<QObject*>(&frameRig.frame)}})));
        // A failing ASSERT here returns from openScreen only; the test goes on.
        ASSERT_TRUE(screen) << qPrintable(component.errorString());
        // Parenting into the window's content item is what lets item() find the screen, since
        // every search starts there.
        screen->setParentItem(window.contentItem());
        settle();
    }
    // Flushes the rig, then runs Qt's pending events, so answers, queued signals and bindings have
    // landed before a check.
    void settle() {
        flush();
        QCoreApplication::processEvents();
    }
    QQuickItem* item(const QString& name) {
        QList<QQuickItem*> found;
        collect(window.contentItem(), name, found);
        // The first match in depth-first order, or null when the name is not in the tree.
        return found.isEmpty() ? nullptr : found.first();
    }
    bool shows(const QString& name) {
        QQuickItem* i = item(name);
        // A missing item counts as not shown.
        return i && i->isVisible();
    }
    void press(const QString& name) {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << qPrintable(name);
        // Emits the item's `clicked` signal directly instead of simulating a mouse press, then
        // settles.
        QMetaObject::invokeMethod(i, "clicked");
        settle();
    }

    // Members are destroyed in reverse order, so `screen` goes before `controller` and never
    // outlives its model, and both go before the window and the engine.
    frame::testing::ScreenFrameRig frameRig{time};
    QQmlEngine engine;
    QQuickWindow window;
    WarningLog log;
    std::unique_ptr<MyDayController> controller;
    std::unique_ptr<QQuickItem> screen;
    QStringList routes;
};

TEST_F(MyDayScreenTest, CardsWithTheirActionsAndFailure) {
    openScreen();
    // Before ClassroomMyDay is answered, only the skeleton shows.
    EXPECT_TRUE(shows("myDay.skeleton"));

    // Each lesson draws a different card: an ended one with a session (review, no entry), a
    // student's (no prep) and a partner channel's (entry locked).
    LessonSpec ended{.subjectId = "subj-x", .className = "2X", .start = 8 * 60, .end = 9 * 60, .state = "ENDED"};
    ended.sessionId = "cs-x";
    LessonSpec student{.subjectId = "subj-s", .className = "6S", .start = 17 * 60, .end = 18 * 60, .state = "OPEN"};
    student.role = "STUDENT";
    LessonSpec channel{.subjectId = "subj-c", .className = "5C", .start = 20 * 60, .end = 21 * 60};
    channel.channelSessionId = "ch-9";
    // The teaching lesson runs 17:00–18:00 while the fake clock reads 17:30. Cards are keyed by
    // subjectId, or by the channel session for the channel lesson ("ch-9").
    const LessonSpec teaching{.subjectId = "subj-a", .start = 17 * 60, .end = 18 * 60, .state = "OPEN"};
    answerData("ClassroomMyDay", myDayData({teaching, student, ended, channel}));
    settle();

    EXPECT_FALSE(shows("myDay.skeleton"));
    for (const char* key : {"subj-a", "subj-s", "subj-x", "ch-9"}) EXPECT_TRUE(shows(QStringLiteral("myDay.card.") + key)) << key;
    EXPECT_EQ(item("myDay.enter.subj-a")->property("text").toString(), "Kiểm tra và vào lớp");
    EXPECT_EQ(item("myDay.enter.subj-s")->property("text").toString(), "Vào lớp");
    EXPECT_FALSE(item("myDay.enter.ch-9")->isEnabled()) << "locked";
    EXPECT_EQ(item("myDay.enter.ch-9")->property("text").toString(), "Mở lúc 19:45");
    EXPECT_TRUE(shows("myDay.review.subj-x"));
    EXPECT_FALSE(shows("myDay.enter.subj-x"));
    EXPECT_TRUE(shows("myDay.prep.subj-a"));
    EXPECT_FALSE(shows("myDay.prep.subj-s")) << "students do not prepare";
    EXPECT_FALSE(shows("myDay.failure.subj-a"));

    // Entering sends one ClassroomRoomEntry and the button stays busy while it is open; an
    // unreachable reply then shows the failure on that card only.
    press("myDay.enter.subj-a");
    EXPECT_EQ(open("ClassroomRoomEntry"), 1);
    EXPECT_TRUE(item("myDay.enter.subj-a")->property("busy").toBool());
    answer("ClassroomRoomEntry", FakeTransport::unreachable());
    settle();
    EXPECT_TRUE(shows("myDay.failure.subj-a"));
    EXPECT_FALSE(shows("myDay.failure.subj-s"));

    press("myDay.review.subj-x");
    // The review address is built from the subject and session ids: subj-x and cs-x give
    // /class/subj-x/session/cs-x/review.
    EXPECT_EQ(routes, QStringList{"/class/subj-x/session/cs-x/review"});
    // The whole run, loading included, must raise no QML warnings.
    EXPECT_TRUE(log.take().isEmpty());
}

// Each case pairs an account kind with a day answer (or a failed read) and the body item it must
// show.
TEST_F(MyDayScreenTest, EveryBodyState) {
    const struct {
        const char* kind;
        std::optional<QJsonObject> day;  // nothing: the read fails
        const char* shown;
    } cases[] = {
        {"TEACHER", std::nullopt, "myDay.error"},
        {"PARENT", myDayData({}, std::nullopt, false), "myDay.parent"},
        {"TEACHER", myDayData({}, std::nullopt, false), "myDay.notEnrolled"},
        {"TEACHER", myDayData({}), "myDay.empty"},
    };
    for (const auto& c : cases) {
        // The screen is reset before the controller so the QML never holds a destroyed model.
        screen.reset();
        controller.reset();
        // Clearing the cache keeps one case's answers out of the next; the account is then written
        // again with this case's kind.
        cache.clear();
        cache.write(QStringLiteral("ClassroomMe"), {}, meData(c.kind));
        openScreen();
        if (c.day) answerData("ClassroomMyDay", *c.day);
        else answer("ClassroomMyDay", FakeTransport::unreachable());
        settle();
        EXPECT_TRUE(shows(c.shown)) << c.shown;
        EXPECT_FALSE(shows("myDay.skeleton")) << c.shown;
    }
    // The signOut hook is empty in this setup, so the press is skipped; it still must raise no
    // warnings.
    press("myDay.signOut");
    EXPECT_TRUE(log.take().isEmpty());
}

// The flash is stored before the screen opens. It must wait for the first day answer, and its
// review button stays busy until the card summary for cs-1 arrives.
TEST_F(MyDayScreenTest, FlashAndComingDays) {
    store.setFlash(frame::Flash{frame::Flash::Kind::Success, "Đã kết thúc buổi Tiếng Anh", std::nullopt,
                                frame::FlashReview{"subj-a", "cs-1", std::nullopt}});
    openScreen();
    EXPECT_FALSE(shows("myDay.flash")) << "not during the first load";
    answerData("ClassroomMyDay", myDayData({}));
    settle();
    EXPECT_TRUE(shows("myDay.flash"));
    EXPECT_TRUE(item("myDay.flash.review")->property("busy").toBool());
    answerData("ClassroomSessionCardSummary", cardSummaryData("cs-1", "COMPLETED"));
    settle();
    EXPECT_FALSE(item("myDay.flash.review")->property("busy").toBool());

    LessonSpec soon{.subjectId = "subj-u", .className = "7U", .start = 7 * 60, .end = 8 * 60};
    soon.date = "2026-09-29";
    QJsonObject data;
    // The ClassroomUpcomingDays answer has aliases d1 to d7 for the seven days after 2026-09-28,
    // that is 2026-09-29 to 2026-10-05; only d1 has a lesson.
    for (int i = 1; i <= 7; ++i) {
        const QString date = QDate(2026, 9, 28).addDays(i).toString(Qt::ISODate);
        data.insert(QStringLiteral("d%1").arg(i), dayJson(i == 1 ? QList<LessonSpec>{soon} : QList<LessonSpec>{},
                                                          std::nullopt, true, date));
    }
    answerData("ClassroomUpcomingDays", data);
    settle();
    EXPECT_TRUE(shows("myDay.upcoming"));
    EXPECT_TRUE(shows("myDay.upcoming.next"));
    // The toggle hides the "next" line and shows the day cards, each keyed as date/subjectId.
    press("myDay.upcoming.toggle");
    EXPECT_FALSE(shows("myDay.upcoming.next"));
    EXPECT_TRUE(shows("myDay.upcoming.card.2026-09-29/subj-u"));
    press("myDay.upcoming.prep.2026-09-29/subj-u");
    // The prep address carries the subject and the lesson's date, not today's.
    EXPECT_EQ(routes, QStringList{"/class/subj-u/lesson-prep/2026-09-29"});
    EXPECT_TRUE(log.take().isEmpty());
}

} // namespace
} // namespace vl::day
