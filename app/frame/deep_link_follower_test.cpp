// Join links from the shell: which link gives the token, launch links handled once per window
// however often its session restarts, later links followed, a live class never interrupted.
#include "app/frame/deep_link_follower.h"

#include "app/frame/app_store.h"
#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

namespace deep_link_follower_test {

const QString kScheme = QStringLiteral("velinora-teacher");
const QString kLinkToken = QStringLiteral("t") + QString(30, u'Q');
const QString kOtherToken = QStringLiteral("t") + QString(30, u'R');

QString link(const QString& token) { return QStringLiteral("velinora-teacher://j/") + token; }

TEST(JoinTokenOfLinks, TheFirstLinkOfTheFormGivesTheToken) {
    struct Case {
        QStringList links;
        std::optional<QString> token;
    };
    // The cases cover an empty list, upper-case letters in the scheme, a trailing slash, a wrong
    // host or scheme, an empty or nested path, and a query. The last case shows that the first
    // matching link wins even when a later one also matches.
    const Case cases[] = {
        {{}, std::nullopt},
        {{link(kLinkToken)}, kLinkToken},
        {{QStringLiteral("VELINORA-TEACHER://j/") + kLinkToken}, kLinkToken},
        {{link(kLinkToken) + u'/'}, kLinkToken},
        {{QStringLiteral("velinora-teacher://x/") + kLinkToken, link(kOtherToken)}, kOtherToken},
        {{QStringLiteral("https://j/") + kLinkToken}, std::nullopt},
        {{QStringLiteral("velinora-teacher://j/")}, std::nullopt},
        {{QStringLiteral("velinora-teacher://j/a/b")}, std::nullopt},
        {{link(kLinkToken) + QStringLiteral("?x=1")}, std::nullopt},
        {{QStringLiteral("not a link at all"), link(kOtherToken), link(kLinkToken)}, kOtherToken},
    };
    for (const Case& c : cases) EXPECT_EQ(joinTokenOfLinks(c.links, kScheme), c.token) << c.links.join(u' ').toStdString();
}

// A window: its storage outlives its sessions; each session has its own router.
class DeepLinkFollowerTest : public ::testing::Test {
protected:
    // Each Session makes its own store, router and follower but shares the fixture's storage, so a
    // second Session sees what the first wrote, as a reloaded window would. The router's first
    // callback records each token it is handed in `opened`.
    struct Session {
        explicit Session(DeepLinkFollowerTest& t)
            : store(t.clock, {}),
              router(store, {[&t](const QString& token) { t.opened.append(token); }, [] {}, [](const QString&) {}}, true),
              follower(router, t.storage, kScheme) {
            router.setSession(SessionState::signedIn());
            router.open(QStringLiteral("/"));
        }
        AppStore store;
        Router router;
        DeepLinkFollower follower;
    };

    // atLaunch answers at once with `launch`. subscribe ignores the context and keeps only the
    // last callback in `later`, so a test can push later lists by calling it.
    DeepLinkSource source() {
        DeepLinkSource s;
        s.atLaunch = [this](std::function<void(const QStringList&)> answer) { answer(launch); };
        s.subscribe = [this](QObject*, std::function<void(const QStringList&)> onLinks) { later = std::move(onLinks); };
        return s;
    }

    vl::testing::FakeClock clock;
    WindowStorage storage;
    QStringList launch;
    QStringList opened;
    std::function<void(const QStringList&)> later;
};

TEST_F(DeepLinkFollowerTest, LaunchLinksAreFollowedOncePerWindow) {
    launch = {link(kLinkToken)};
    {
        Session first(*this);
        first.follower.start(source());
        EXPECT_EQ(first.router.path(), QStringLiteral("/j"));
        // The /j/<token> intake replaces itself, so no history entry may carry the token.
        for (const QString& address : first.router.history()) EXPECT_FALSE(address.contains(kLinkToken));
    }
    // "Tải lại": a new session hears the same launch list and leaves it alone.
    Session second(*this);
    second.follower.start(source());
    // With the same launch list and the same storage, the second session stays on "/" and `opened`
    // still holds only the one token from the first session.
    EXPECT_EQ(second.router.path(), QStringLiteral("/"));
    EXPECT_EQ(opened, QStringList{kLinkToken});
}

TEST_F(DeepLinkFollowerTest, LaterLinksAreFollowedExceptDuringAClass) {
    Session session(*this);
    session.follower.start(source());
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(later);

    // On a room path the link is dropped and the class address stays.
    session.router.push(QStringLiteral("/lop/abc"));
    later({link(kLinkToken)});
    EXPECT_EQ(session.router.path(), QStringLiteral("/lop/abc"));

    // The room check sits under the room path but is not treated as a class, so the link is
    // followed there.
    session.router.push(QStringLiteral("/lop/abc/kiem-tra"));
    later({link(kLinkToken)});
    EXPECT_EQ(session.router.path(), QStringLiteral("/j"));
    EXPECT_EQ(opened, QStringList{kLinkToken});

    // A link without the /j/<token> form is ignored and opens nothing.
    later({QStringLiteral("velinora-teacher://nothing")});
    EXPECT_EQ(opened, QStringList{kLinkToken});
}

} // namespace deep_link_follower_test
