/*
 * Tests Router against a real AppStore on a fake clock, with join hooks that log each call into
 * joinLog. The cases cover the boot screen before the first navigation, returning to a guarded
 * address after sign-in, keeping join tokens out of the history, the boot error, scroll restore on
 * back and forward, navigation state, legacy address correction, the quiz gate, change
 * notification, the live-class flag, and developer-only routes.
 */
#include "app/frame/router.h"

#include "app/frame/app_store.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vl::frame;

namespace {

// A join token for these tests: "t" followed by 43 'Q' characters. The intake route accepts it, as
// the "open:" log entry shows.
const QString kToken = QStringLiteral("t") + QString(43, u'Q');

class RouterTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so store exists before router takes a reference to
    // it, and joinLog exists before the hooks capture this.
    RouterTest() : store(clock, {}), router(store, hooks(), true) {}

    // Each hook appends a tagged line, so a test can compare the exact order of join-link writes.
    JoinLinkHooks hooks() {
        return {[this](const QString& token) { joinLog.append(QStringLiteral("open:") + token); },
                [this] { joinLog.append(QStringLiteral("clear")); },
                [this](const QString& reason) { joinLog.append(QStringLiteral("end:") + reason); }};
    }

    vl::testing::FakeClock clock;
    QStringList joinLog;
    AppStore store;
    Router router;
};

} // namespace

TEST_F(RouterTest, StartsOnTheBootScreen) {
    EXPECT_EQ(router.screen(), QStringLiteral("boot"));
    EXPECT_TRUE(router.path().isEmpty());
    EXPECT_FALSE(router.canGoBack());
}

// The loop runs twice, and store.reset() at the start of each pass clears the returnTo left by the
// previous pass.
TEST_F(RouterTest, RoomWithoutSessionReturnsThereAfterSignIn) {
    // After sign-in the session read runs again; the sign-in screen either goes home while it
    // runs, or leaves it to the sign-in route, which goes home once the viewer is known.
    for (const bool signInGoesHome : {true, false}) {
        store.reset();
        router.setSession(SessionState::loading());
        router.open(QStringLiteral("/lop/abc"));
        EXPECT_EQ(router.screen(), QStringLiteral("boot"));
        EXPECT_EQ(router.path(), QStringLiteral("/lop/abc"));

        // Signing out remembers /lop/abc and replaces the single entry with /dang-nhap, so the
        // history still holds one address.
        router.setSession(SessionState::signedOut());
        EXPECT_EQ(store.returnTo(), QStringLiteral("/lop/abc"));
        EXPECT_EQ(router.path(), QStringLiteral("/dang-nhap"));
        EXPECT_EQ(router.screen(), QStringLiteral("signIn"));
        EXPECT_EQ(router.history(), QStringList{QStringLiteral("/dang-nhap")});

        store.resetForSignIn();
        router.setSession(SessionState::loading());
        if (signInGoesHome) {
            router.replace(QStringLiteral("/"));
            EXPECT_EQ(router.screen(), QStringLiteral("boot"));
        }
        // Both "/" and "/dang-nhap" resolve on to the stored address and clear it, overwriting the
        // one entry.
        router.setSession(SessionState::signedIn());
        EXPECT_EQ(router.path(), QStringLiteral("/lop/abc"));
        EXPECT_EQ(router.screen(), QStringLiteral("room"));
        EXPECT_EQ(router.params().value(QStringLiteral("subjectId")).toString(), QStringLiteral("abc"));
        EXPECT_FALSE(store.returnTo());
        EXPECT_EQ(router.history(), QStringList{QStringLiteral("/lop/abc")});
    }
}

TEST_F(RouterTest, SignInRouteGoesHomeWithAViewer) {
    store.setReturnTo(QStringLiteral("/class/s/groups"));
    router.open(QStringLiteral("/dang-nhap"));
    EXPECT_EQ(router.screen(), QStringLiteral("boot"));
    router.setSession(SessionState::signedIn());
    // /dang-nhap → / → the address to reopen, in one step.
    EXPECT_EQ(router.path(), QStringLiteral("/class/s/groups"));
    EXPECT_EQ(router.screen(), QStringLiteral("groups"));
    // The two redirects happen inside one refresh, which rewrites the existing entry instead of
    // adding one.
    EXPECT_EQ(router.history().size(), 1);
}

TEST_F(RouterTest, JoinTokenNeverStaysInTheHistory) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/"));

    // An address that is not a token only clears the join store and still lands on /j.
    router.push(QStringLiteral("/j/not-a-token"));
    EXPECT_EQ(joinLog, QStringList{QStringLiteral("clear")});
    EXPECT_EQ(router.path(), QStringLiteral("/j"));
    EXPECT_EQ(router.screen(), QStringLiteral("join"));

    router.push(QStringLiteral("/j/") + kToken);
    EXPECT_EQ(joinLog.last(), QStringLiteral("open:") + kToken);
    EXPECT_EQ(router.path(), QStringLiteral("/j"));

    router.open(QStringLiteral("/j/") + kToken);
    EXPECT_EQ(router.path(), QStringLiteral("/j"));
    for (const QString& address : router.history()) EXPECT_FALSE(address.contains(kToken)) << address.toStdString();
    // Two pushes add two /j entries; open then replaces the last one, so there are three entries.
    EXPECT_EQ(router.history(), (QStringList{QStringLiteral("/"), QStringLiteral("/j"), QStringLiteral("/j")}));
}

TEST_F(RouterTest, HomeSendsAnEndedLinkSessionToTheJoinScreen) {
    router.open(QStringLiteral("/"));
    // The sign-out reason reaches the storeEnd hook before home is replaced with /j.
    router.setSession(SessionState::signedOut(QStringLiteral("SESSION_CANCELLED")));
    EXPECT_EQ(joinLog, QStringList{QStringLiteral("end:SESSION_CANCELLED")});
    EXPECT_EQ(router.path(), QStringLiteral("/j"));
}

TEST_F(RouterTest, BootErrorStaysOnTheRoute) {
    struct Case { ReadFailure failure; const char* name; };
    for (const Case c : {Case{ReadFailure::Network, "network"}, Case{ReadFailure::Other, "server"}}) {
        router.open(QStringLiteral("/lop/abc"));
        router.setSession(SessionState::failed(c.failure));
        EXPECT_EQ(router.path(), QStringLiteral("/lop/abc"));
        EXPECT_EQ(router.screen(), QStringLiteral("bootError"));
        EXPECT_EQ(router.failure(), QString::fromUtf8(c.name));
        EXPECT_FALSE(store.returnTo());
        // Going back to loading makes the next pass's setSession differ, so the guards run again.
        router.setSession(SessionState::loading());
    }
    QSignalSpy retry(&router, &Router::sessionReadRetryRequested);
    router.retrySessionRead();
    EXPECT_EQ(retry.count(), 1);
}

TEST_F(RouterTest, BackRestoresScrollAndNewNavigationStartsAtTheTop) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/"));
    // The scroll values are traced: 420 is saved on "/" and 75 on groups. A push starts at 0, back
    // restores 420, and forward restores 75.
    router.rememberScroll(420);
    router.push(QStringLiteral("/class/s/groups"));
    EXPECT_EQ(router.scrollPosition(), 0);
    router.rememberScroll(75);

    router.back();
    EXPECT_EQ(router.path(), QStringLiteral("/"));
    EXPECT_EQ(router.scrollPosition(), 420);
    EXPECT_TRUE(router.canGoForward());

    router.forward();
    EXPECT_EQ(router.path(), QStringLiteral("/class/s/groups"));
    EXPECT_EQ(router.scrollPosition(), 75);

    // A push from the middle of the history drops what lay ahead.
    router.back();
    // Back moved index_ to 0, so this push drops the groups entry that lay ahead.
    router.push(QStringLiteral("/quizzes"));
    EXPECT_EQ(router.scrollPosition(), 0);
    EXPECT_FALSE(router.canGoForward());
    EXPECT_EQ(router.history(), (QStringList{QStringLiteral("/"), QStringLiteral("/quizzes")}));

    // Back at the first entry does nothing.
    router.back();
    // The second back is a no-op because index_ is already 0.
    router.back();
    EXPECT_EQ(router.path(), QStringLiteral("/"));
}

TEST_F(RouterTest, BackIntoAGuardedRouteAfterSignOutReplacesIt) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/"));
    router.push(QStringLiteral("/lop/abc"));
    router.push(QStringLiteral("/class/s/groups"));
    store.reset();
    // The refresh redirects only the current entry (/class/s/groups). /lop/abc stays in the
    // history until back reaches it.
    router.setSession(SessionState::signedOut());
    EXPECT_EQ(router.path(), QStringLiteral("/dang-nhap"));
    // Back lands on /lop/abc, whose guard redirects again in Stay mode. That overwrites the entry
    // and makes /lop/abc the stored return address.
    router.back();
    EXPECT_EQ(router.path(), QStringLiteral("/dang-nhap"));
    EXPECT_EQ(store.returnTo(), QStringLiteral("/lop/abc"));
}

TEST_F(RouterTest, NavigationStateTravelsWithTheEntry) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/"));
    const QVariantMap from{{QStringLiteral("quizFrom"), QStringLiteral("s1")}};
    router.push(QStringLiteral("/quizzes/new?subject=s1"), from);
    EXPECT_EQ(router.state(), from);
    EXPECT_EQ(router.search().value(QStringLiteral("subject")).toString(), QStringLiteral("s1"));
    router.push(QStringLiteral("/"));
    router.back();
    EXPECT_EQ(router.state(), from);

    // A route that replaces itself drops the state meant for it.
    router.setSession(SessionState::signedOut());
    EXPECT_EQ(router.path(), QStringLiteral("/dang-nhap"));
    EXPECT_TRUE(router.state().isEmpty());
}

TEST_F(RouterTest, OpenCorrectsLegacyAddresses) {
    router.setSession(SessionState::signedIn());
    struct Case { const char* address; const char* path; const char* screen; };
    const Case cases[] = {
        {"/edu/l/3a", "/l/3a", "subjectLink"},
        {"/edu", "/", "myDay"},
        {"/edu/school-x/l/3a", "/l/3a", "subjectLink"},
        {"/edu/console", "/console/", "notFound"},
        {"/lop/x/l/3a", "/lop/x/l/3a", "notFound"},
    };
    // Only open() corrects legacy addresses. "/lop/x/l/3a" is not corrected and matches no route.
    for (const auto& c : cases) {
        router.open(QString::fromUtf8(c.address));
        EXPECT_EQ(router.path(), QString::fromUtf8(c.path)) << c.address;
        EXPECT_EQ(router.screen(), QString::fromUtf8(c.screen)) << c.address;
    }
}

TEST_F(RouterTest, QuizGateFollowsAccess) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/quizzes"));
    EXPECT_EQ(router.screen(), QStringLiteral("myQuizzes"));
    router.setQuizAccess(QuizAccess::Denied);
    EXPECT_EQ(router.screen(), QStringLiteral("quizGate"));
    // The gate replaces only the screen, and the route name still reports myQuizzes.
    EXPECT_EQ(router.route(), QStringLiteral("myQuizzes"));
}

TEST_F(RouterTest, SessionChangesNotifyOnlyWhenTheScreenChanges) {
    router.open(QStringLiteral("/j"));
    QSignalSpy spy(&router, &Router::changed);
    router.setSession(SessionState::signedIn());
    router.setSession(SessionState::signedOut());
    // The join route resolves to the same view for both sessions, so refresh() finds nothing
    // changed and emits nothing.
    EXPECT_EQ(spy.count(), 0);  // the join screen does not wait for the session
    EXPECT_EQ(router.screen(), QStringLiteral("join"));
}

TEST_F(RouterTest, LiveClassFollowsTheRoute) {
    router.setSession(SessionState::signedIn());
    router.open(QStringLiteral("/lop/abc/kiem-tra"));
    EXPECT_TRUE(router.liveClass());
    router.push(QStringLiteral("/"));
    EXPECT_FALSE(router.liveClass());
}

TEST(RouterRelease, NoGalleryWithoutDeveloperRoutes) {
    vl::testing::FakeClock clock;
    AppStore store(clock, {});
    // Both routers share one store. Only the developerRoutes flag differs between them.
    Router router(store, {}, false);
    router.open(QStringLiteral("/dev/ui"));
    EXPECT_EQ(router.screen(), QStringLiteral("notFound"));
    Router dev(store, {}, true);
    dev.open(QStringLiteral("/dev/ui"));
    EXPECT_EQ(dev.screen(), QStringLiteral("gallery"));
}
