/*
 * Drives SignOut over a fake transport and a fake clock. The hooks log their names in order and
 * also do the real work, deleting the credential and resetting the store, so each test can check
 * both the order and the effect.
 */
#include "app/signin/sign_out.h"

#include "app/signin/model_test_fixture.h"

namespace vl::signin {
namespace {

using api::testing::FakeTransport;

class SignOutTest : public testing::ModelTest {
protected:
    void SetUp() override {
        shell.secrets.insert("session-token", "tok-1");
        store.setReturnTo(QString("/lop/abc"));
        // These store values are set up front so the tests can see resetStore clear them.
        store.setSignedOut(QString("EXPIRED"));
        SignOutHooks hooks;
        hooks.deleteToken = [this] {
            events << "deleteToken";
            credentials.deleteToken();
        };
        hooks.resetStore = [this] {
            events << "resetStore";
            store.reset();
        };
        hooks.clearCache = [this] { events << "clearCache"; };
        hooks.navigate = [this](const QString& route) { events << "navigate " + route; };
        signOut = std::make_unique<SignOut>(&cached, time, hooks);
    }

    // The order in which finish runs the hooks; every outcome, answered, failed or timed out, must
    // produce exactly this list.
    const QStringList signedOut{"deleteToken", "resetStore", "clearCache", "navigate /dang-nhap"};
    std::unique_ptr<SignOut> signOut;
};

TEST_F(SignOutTest, TellsTheServerThenSignsOutHere) {
    signOut->signOut();
    signOut->signOut();  // a second press while signing out is ignored
    EXPECT_TRUE(signOut->busy());
    flush();
    ASSERT_EQ(transport.sent().size(), 1u);
    EXPECT_EQ(last().operationName(), "ClassroomLogout");
    EXPECT_EQ(last().header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(last().request.timeoutMs, kLogoutLimitMs);
    // No hook has run yet, because finish waits for the answer or the timer.
    EXPECT_TRUE(events.isEmpty());

    transport.answerNext(FakeTransport::data({{"logout", true}}));
    flush();
    EXPECT_EQ(events, signedOut);
    EXPECT_FALSE(signOut->busy());
    EXPECT_FALSE(shell.secrets.contains("session-token"));
    EXPECT_FALSE(store.returnTo());
    EXPECT_FALSE(store.signedOut());
    // finish stopped the limit timer, so none is left running.
    EXPECT_EQ(time.activeTimers(), 0);
}

TEST_F(SignOutTest, AFailedLogoutStillDeletesTheToken) {
    const api::TransportReply replies[] = {
        FakeTransport::unreachable(),
        FakeTransport::refusal("UNAUTHENTICATED", "", {{"reason", "SESSION_EXPIRED"}}),
        FakeTransport::json(502, {}),
    };
    for (const api::TransportReply& reply : replies) {
        events.clear();
        shell.secrets.insert("session-token", "tok-1");
        // The token is put back and reloaded each round, since the previous round deleted it.
        credentials.reload();
        signOut->signOut();
        flush();
        transport.answerNext(reply);
        flush();
        EXPECT_EQ(events, signedOut);
        EXPECT_FALSE(shell.secrets.contains("session-token"));
    }
}

TEST_F(SignOutTest, GivesTheServerFiveSeconds) {
    signOut->signOut();
    flush();
    // One millisecond short of the limit nothing has happened; the last millisecond fires the
    // timer, which calls finish.
    time.advance(kLogoutLimitMs - 1);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(signOut->busy());
    time.advance(1);
    flush();
    EXPECT_EQ(events, signedOut);
    EXPECT_FALSE(shell.secrets.contains("session-token"));

    // The late answer changes nothing.
    transport.answerNext(FakeTransport::data({{"logout", true}}));
    EXPECT_EQ(events, signedOut);
}

} // namespace
} // namespace vl::signin
