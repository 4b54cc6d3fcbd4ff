// One window session over a hand-answered transport and a recording control link: screens come
// from the registry, once per navigation; a navigation made while a screen is built is followed
// after it; screens outlive nothing they use (a screen holding a mounted session channel goes
// before the channel, on restart and on destruction).
#include "app/window_session.h"

#include "app/api/testing/client_rig.h"
#include "app/frame/router.h"
#include "app/frame/screen_registry.h"
#include "app/frame/text_bridge.h"
#include "app/frame/window_storage.h"
#include "day/join/join_link_store.h"
#include "rt/rt_link.h"
#include "rt/session_channel.h"
#include "common/guarded.h"
#include "text/tables.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl {
namespace {

using api::testing::FakeTransport;

// Hands every request to the rig's transport.
class ForwardingTransport final : public api::Transport {
public:
    // The forwarder keeps only a reference, so the rig's transport must outlive every session
    // built by makeSession.
    explicit ForwardingTransport(api::Transport& to) : to_(to) {}
    // The reply callback is passed along unchanged, so the rig records the request and the test
    // answers it later through answer().
    void send(const api::TransportRequest& request, std::function<void(const api::TransportReply&)> reply) override {
        to_.send(request, std::move(reply));
    }

private:
    // This reference is not owned; each session gets its own forwarder from setup.transport and
    // can destroy it without touching the rig's transport.
    api::Transport& to_;
};

// The control connection, recorded; it lives on as long as the test says.
struct LinkLog {
    // Entries are kept in call order, such as "start", "watch cs-1" and "unwatch cs-1".
    QStringList calls;
    rt::RtLinkEvents events;  // what the server side of the test reports
};

// Records go into a shared LinkLog, so they stay readable after the link and its session are
// destroyed; the destruction test checks for "unwatch cs-1" after session.reset().
class RecordingLink final : public rt::RtLink {
public:
    explicit RecordingLink(std::shared_ptr<LinkLog> log) : log_(std::move(log)) {}
    // The callbacks are kept in the log, so a test can later fire them as the server would, as the
    // end-screen test does with events.revoked.
    void setEvents(rt::RtLinkEvents events) override { log_->events = std::move(events); }
    void start() override { log_->calls << QStringLiteral("start"); }
    void stop() override { log_->calls << QStringLiteral("stop"); }
    void watch(const QString& id) override { log_->calls << QStringLiteral("watch ") + id; }
    void unwatch(const QString& id) override { log_->calls << QStringLiteral("unwatch ") + id; }
    // Ping, network and page-visibility calls are ignored and leave no record.
    void setPingMs(qint64) override {}
    void networkOnline() override {}
    void pageHidden() override {}
    void pageShown() override {}

private:
    std::shared_ptr<LinkLog> log_;
};

// A screen that watches a class session on the window's channel while it is shown.
class WatchingScreen : public QObject {
public:
    // The channel is built on the window's services and enters "cs-1" at once, so showing this
    // screen puts "watch cs-1" in the link log.
    explicit WatchingScreen(const frame::FrameServices& services)
        : channel_(services.channel, services.timers, services.random) {
        channel_.enter(QStringLiteral("cs-1"), {}, false);
    }
    // Leaving happens in the destructor, so the window's channel must still exist when the screen
    // goes; the test expects this to appear as "unwatch cs-1".
    ~WatchingScreen() override { channel_.leave(); }

private:
    rt::SessionChannel channel_;
};

// file("Boot") gives "qrc:/test/Boot.qml", the string that sourceOf is compared with.
QUrl file(const char* name) { return QUrl(QStringLiteral("qrc:/test/%1.qml").arg(QLatin1String(name))); }

class WindowSessionTest : public ::testing::Test, protected api::testing::ClientRig {
protected:
    // "boot" and "notBuilt" are registered with only a name and a URL; "signIn", "myDay" and
    // "room" have factories that count each build in `built`.
    WindowSessionTest() {
        registry.add({QStringLiteral("boot"), file("Boot")});
        registry.add({QStringLiteral("notBuilt"), file("NotBuilt")});
        registry.add({QStringLiteral("signIn"), file("SignIn"), [this](const frame::ScreenRequest&, QObject*) {
                          ++built[QStringLiteral("signIn")];
                          return new QObject;
                      }});
        // When redirectFromMyDay is set, the factory navigates during its own build; the session
        // must follow that navigation after the build returns.
        registry.add({QStringLiteral("myDay"), file("MyDay"), [this](const frame::ScreenRequest& request, QObject*) {
                          ++built[QStringLiteral("myDay")];
                          // A screen that moves on while it is being built.
                          if (redirectFromMyDay) request.services.navigation.replace(QStringLiteral("/lop/abc"));
                          return new QObject;
                      }});
        // Building "room" returns a WatchingScreen, so this route mounts a session channel on the
        // window's channel.
        registry.add({QStringLiteral("room"), file("Room"), [this](const frame::ScreenRequest& request, QObject*) {
                          ++built[QStringLiteral("room")];
                          return new WatchingScreen(request.services);
                      }});
    }

    // Every service points at fixture members, so two sessions in one test share the storage,
    // registry, fake transport and link log.
    std::unique_ptr<WindowSession> makeSession() {
        WindowSessionSetup setup;
        setup.bridge = &bridge;
        setup.storage = &storage;
        setup.screens = &registry;
        setup.texts = &texts;
        setup.clock = &time.clock();
        setup.timers = &time;
        setup.random = &random;
        // The callback runs at once, so work deferred to the next frame happens inside the call
        // that scheduled it, with no event loop needed.
        setup.nextFrame = [](std::function<void()> f) { f(); };
        setup.transport = [this] { return std::make_unique<ForwardingTransport>(transport); };
        // Each link made here writes into the same `link` log.
        setup.rtLink = [this] { return std::make_unique<RecordingLink>(link); };
        return std::make_unique<WindowSession>(std::move(setup));
    }

    // This is the ClassroomMe answer that moves a session off the boot screen: a TEACHER viewer
    // with no signed-out reason.
    static QJsonObject viewer() {
        return {{QStringLiteral("me"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")},
                                                   {QStringLiteral("kind"), QStringLiteral("TEACHER")},
                                                   {QStringLiteral("fullName"), QStringLiteral("Nguyễn Thu Hương")}}},
                {QStringLiteral("signedOutReason"), QJsonValue()}};
    }
    // Answers every open request of `operation` with `data`.
    void answer(const char* operation, const QJsonObject& data) {
        // Flushing on both sides and then processing events lets the session act on the answers
        // before the caller's checks.
        flush();
        // Requests that already have an answer are skipped, so a second call answers only new
        // ones; in the restart test the second answer() reaches only the second session's request.
        for (int i = 0; i < int(transport.sent().size()); ++i) {
            const auto& sent = transport.sent()[size_t(i)];
            if (!sent.answered && sent.operationName() == QLatin1String(operation)) transport.answer(i, FakeTransport::data(data));
        }
        flush();
        QCoreApplication::processEvents();
    }
    // The URL is read from the "source" entry of the screen map and returned as a string.
    QString sourceOf(const WindowSession& session) { return session.screen().value(QStringLiteral("source")).toUrl().toString(); }

    frame::ScreenRegistry registry;
    frame::WindowStorage storage;
    TextBridge texts{appTable()};
    // The log is shared with every RecordingLink and outlives the sessions, so calls made during
    // destruction can still be checked.
    std::shared_ptr<LinkLog> link = std::make_shared<LinkLog>();
    // value() gives 0 for a screen that was never built.
    QHash<QString, int> built;
    // The flag is read inside the myDay factory at build time, so it must be set before
    // ClassroomMe is answered.
    bool redirectFromMyDay = false;
};

TEST_F(WindowSessionTest, ScreensComeFromTheRegistryOncePerNavigation) {
    auto session = makeSession();
    QSignalSpy changes(session.get(), &WindowSession::screenChanged);
    session->start(QStringLiteral("/"));
    // The route stays on boot while the ClassroomMe request has no answer.
    EXPECT_EQ(session->screenName(), QStringLiteral("boot")) << "the session read is in flight";
    EXPECT_EQ(sourceOf(*session), QStringLiteral("qrc:/test/Boot.qml"));

    answer("ClassroomMe", viewer());
    EXPECT_EQ(session->screenName(), QStringLiteral("myDay"));
    EXPECT_EQ(built.value(QStringLiteral("myDay")), 1);
    ASSERT_NE(session->screenModel(), nullptr);
    // The screen's properties carry the built model and the frame object that the screen is
    // handed.
    const QVariantMap properties = session->screen().value(QStringLiteral("properties")).toMap();
    EXPECT_EQ(properties.value(QStringLiteral("model")).value<QObject*>(), session->screenModel());
    EXPECT_EQ(properties.value(QStringLiteral("frame")).value<QObject*>(), session->frameObject());
    EXPECT_EQ(session->screenTitle(), QStringLiteral("Lớp của tôi"));

    // The same route read again builds nothing new.
    const int before = int(changes.size());
    session->router()->setQuizAccess(frame::QuizAccess::Allowed);
    EXPECT_EQ(int(changes.size()), before);
    EXPECT_EQ(built.value(QStringLiteral("myDay")), 1);
}

TEST_F(WindowSessionTest, ARouteWithoutAScreenShowsTheNotBuiltScreenWithItsTitle) {
    auto session = makeSession();
    // "groups" has no registry entry, so its name and title are kept while the notBuilt source is
    // shown, and there is no model.
    session->start(QStringLiteral("/class/s1/groups"));
    answer("ClassroomMe", viewer());
    EXPECT_EQ(session->screenName(), QStringLiteral("groups"));
    EXPECT_EQ(sourceOf(*session), QStringLiteral("qrc:/test/NotBuilt.qml"));
    EXPECT_EQ(session->screenModel(), nullptr);
    EXPECT_EQ(session->screenTitle(), QStringLiteral("Nhóm của môn"));
}

TEST_F(WindowSessionTest, ANavigationMadeWhileAScreenIsBuiltIsFollowedAfterIt) {
    redirectFromMyDay = true;
    auto session = makeSession();
    session->start(QStringLiteral("/"));
    // The spy is created after start, so the boot screen's change is not counted; only the move
    // from boot is.
    QSignalSpy changes(session.get(), &WindowSession::screenChanged);
    answer("ClassroomMe", viewer());
    EXPECT_EQ(session->router()->path(), QStringLiteral("/lop/abc"));
    EXPECT_EQ(session->screenName(), QStringLiteral("room"));
    // myDay is built once even though the redirect means it is never the screen shown.
    EXPECT_EQ(built.value(QStringLiteral("myDay")), 1);
    EXPECT_EQ(built.value(QStringLiteral("room")), 1);
    // Built myDay, then the redirect and the room build, must add up to a single screenChanged.
    EXPECT_EQ(changes.size(), 1) << "one screen change for the navigation and its redirect";
}

TEST_F(WindowSessionTest, AScreenWithAMountedChannelGoesBeforeTheChannel) {
    auto session = makeSession();
    session->start(QStringLiteral("/lop/abc"));
    answer("ClassroomMe", viewer());
    ASSERT_EQ(session->screenName(), QStringLiteral("room"));
    EXPECT_TRUE(link->calls.contains(QStringLiteral("watch cs-1")));

    // Destroyed with the screen on show: the screen leaves the session while the client exists.
    session.reset();
    EXPECT_TRUE(link->calls.contains(QStringLiteral("unwatch cs-1")));

    // A restart: the old session goes later, after the new one took over the window.
    auto first = makeSession();
    first->start(QStringLiteral("/lop/abc"));
    answer("ClassroomMe", viewer());
    // The second session starts while the first still shows its room on the same link log and
    // transport.
    auto second = makeSession();
    second->start(QStringLiteral("/lop/abc"));
    // Ownership is given up and deletion deferred, so the first session dies only once posted
    // deferred deletes run, after the second one has started.
    first.release()->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The first session's request is already answered, so this answers only the second session's
    // request.
    answer("ClassroomMe", viewer());
    EXPECT_EQ(second->screenName(), QStringLiteral("room"));
}

TEST_F(WindowSessionTest, AScriptErrorOfTheScreenShowsTheCrashScreenOnce) {
    auto session = makeSession();
    session->start(QStringLiteral("/"));
    answer("ClassroomMe", viewer());
    auto* crash = session->routeCrashObject();
    // A binding-loop warning is not a script error and must leave the crash flag unset.
    session->screenMessage(QStringLiteral("QML Rectangle: Binding loop detected for property \"width\""));
    EXPECT_FALSE(crash->property("crashed").toBool());
    session->screenMessage(QStringLiteral("TypeError: Cannot read property 'title' of null"));
    EXPECT_TRUE(crash->property("crashed").toBool());
}

TEST_F(WindowSessionTest, WhatACallbackThrowsShowsTheCrashScreenAndTheWindowGoesOn) {
    auto session = makeSession();
    session->start(QStringLiteral("/"));
    answer("ClassroomMe", viewer());
    auto* crash = session->routeCrashObject();
    // The sink sends guarded-callback failures to the session; it is cleared right after, so later
    // failures do not reach a destroyed session.
    setCallbackFailureSink([&](const QString& where, const QString& what) { session->callbackFailed(where, what); });
    const bool returned = guarded(QStringLiteral("timer"), [] { throw std::runtime_error("no such seat"); });
    setCallbackFailureSink({});
    // guarded returns false when its callable throws, and the session still shows the crash
    // screen.
    EXPECT_FALSE(returned);
    EXPECT_TRUE(crash->property("crashed").toBool());
    // A new route is a new chance: the crash screen stays with the route that failed.
    session->router()->push(QStringLiteral("/dev/window"));
    EXPECT_FALSE(crash->property("crashed").toBool());
}

TEST_F(WindowSessionTest, ALinkSessionEndedByTheServerOpensTheEndScreenAndKeepsAnEarlierEnd) {
    for (const bool endStored : {false, true}) {
        // Each pass starts from empty storage, so the first pass does not leave its end behind for
        // the second.
        storage = frame::WindowStorage();
        day::JoinTarget target;
        target.subjectName = QStringLiteral("Tiếng Anh");
        // The stored join link is entered for "cs-1" with code "abc", the same code as the route
        // "/lop/abc".
        day::JoinLinkStore(storage).enter(day::JoinEntered{QStringLiteral("cs-1"), QStringLiteral("abc"), target});
        if (endStored) {
            // On the second pass an earlier end is stored first, marked as ended by me with
            // SessionEnded.
            day::JoinLinkStore(storage).markEndingByMe(true);
            day::JoinLinkStore(storage).end(day::JoinSignedOutReason::SessionEnded, QStringLiteral("2026-09-28T12:00:00.000Z"));
        }
        auto session = makeSession();
        session->start(QStringLiteral("/lop/abc"));
        answer("ClassroomMe", viewer());
        ASSERT_EQ(session->screenName(), QStringLiteral("room"));
        // The session must have registered its link callbacks before the server's revocation can
        // be fired.
        ASSERT_TRUE(link->events.revoked);
        // The server ends the session; in both passes the window moves to "/j".
        link->events.revoked(QStringLiteral("SESSION_CANCELLED"));
        QCoreApplication::processEvents();
        flush();
        EXPECT_EQ(session->router()->path(), QStringLiteral("/j")) << endStored;
        const std::optional<day::JoinLink> stored = day::JoinLinkStore(storage).link();
        ASSERT_TRUE(stored && stored->ended) << endStored;
        EXPECT_EQ(stored->entered->sessionId, QStringLiteral("cs-1"));
        // An end already stored keeps its reason and byMe; with none stored, a new
        // SessionCancelled end is written with a time.
        if (endStored) {
            EXPECT_EQ(stored->ended->reason, day::JoinSignedOutReason::SessionEnded) << "the first end's wording stays";
            EXPECT_TRUE(stored->ended->byMe);
        } else {
            EXPECT_EQ(stored->ended->reason, day::JoinSignedOutReason::SessionCancelled);
            EXPECT_FALSE(stored->ended->at.isEmpty());
        }
    }
}

} // namespace
} // namespace vl
