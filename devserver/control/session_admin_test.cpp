/*
 * Seeds one school with two accounts, the first signed in on two machines and the second on one,
 * then checks how selectors pick sessions and how ending and aging change them.
 */
#include "devserver/control/session_admin.h"

#include "devserver/domain/secret_tokens.h"

#include <gtest/gtest.h>

using namespace vl::devserver;
using vl::dev::SignedOutReason;

namespace {

class SessionAdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.addSchool(vl::dev::School{"demo", "Demo", {}, {}, {}}));
        for (const char* name : {"huong", "minh"}) {
            vl::dev::Account account;
            account.id = QStringLiteral("acc-%1").arg(name);
            account.schoolCode = "demo";
            account.username = name;
            account.fullName = name;
            ASSERT_TRUE(store.addAccount(account));
        }
        // Each device id is built from its token, so the three devices stay distinct; every
        // session starts last seen at 1000.
        open("acc-huong", "token-1", "device-key-one-0001");
        open("acc-huong", "token-2", "device-key-two-0002");
        open("acc-minh", "token-3", "device-key-three-03");
    }

    void open(const QString& accountId, const QString& token, const QString& deviceKey) {
        const QString deviceId = "dev-" + token;
        store.addDevice(vl::dev::Device{deviceId, accountId, vl::dev::secretDigest(deviceKey), {}, "Mac", 0, 1000});
        vl::dev::Session session;
        session.tokenDigest = vl::dev::secretDigest(token);
        session.accountId = accountId;
        session.deviceId = deviceId;
        session.deviceKeyDigest = vl::dev::secretDigest(deviceKey);
        session.lastSeenAtMs = 1000;
        store.addSession(session);
    }

    vl::dev::SchoolStore store;
};

TEST_F(SessionAdminTest, SelectsByAccountOrByMachine) {
    struct Case {
        SessionSelector selector;
        QString accountId;
        std::size_t sessions;
    };
    // Covers the single-school fallback, case and whitespace folding of code and username, a
    // machine filter that hits or belongs to another account, and an unknown user or school, which
    // yield an empty account id.
    const Case cases[] = {
        {{"", "huong", ""}, "acc-huong", 2},
        {{"DEMO", " Huong ", ""}, "acc-huong", 2},
        {{"demo", "huong", "device-key-two-0002"}, "acc-huong", 1},
        {{"demo", "huong", "device-key-three-03"}, "acc-huong", 0},  // another account's machine
        {{"demo", "nobody", ""}, "", 0},
        {{"other", "huong", ""}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.selector.schoolCode + "/" + c.selector.username + "/" + c.selector.deviceKey).toStdString());
        const SelectedSessions selected = selectSessions(store, c.selector);
        EXPECT_EQ(selected.accountId, c.accountId);
        EXPECT_EQ(selected.digests.size(), c.sessions);
    }
}

TEST_F(SessionAdminTest, RevokingNotesTheReasonForTheMachine) {
    const SelectedSessions huong = selectSessions(store, {"", "huong", ""});
    EXPECT_EQ(revokeSessions(store, huong, SignedOutReason::PasswordReset, 5000), 2);
    EXPECT_TRUE(store.sessionsOf("acc-huong").empty());
    // The reason is recorded against the device key digest rather than the token, so it can be
    // found for the machine after its session is gone.
    EXPECT_EQ(store.signedOutReason(vl::dev::secretDigest("device-key-one-0001"), 5000),
              SignedOutReason::PasswordReset);
    EXPECT_EQ(store.sessionsOf("acc-minh").size(), 1u);
    // Ending the same digests again counts zero, since the first call removed each of them.
    EXPECT_EQ(revokeSessions(store, huong, SignedOutReason::Locked, 6000), 0);  // already gone
}

TEST_F(SessionAdminTest, AgingMovesTheLastUseBack) {
    const SelectedSessions one = selectSessions(store, {"", "huong", "device-key-one-0001"});
    // Only the first machine's session is aged: 100,000 minus 60,000 puts its last use at 40,000,
    // while the other stays at 1000.
    EXPECT_EQ(ageSessions(store, one, 100'000, 60'000), 1);
    EXPECT_EQ(store.session(vl::dev::secretDigest("token-1"))->lastSeenAtMs, 40'000);
    EXPECT_EQ(store.session(vl::dev::secretDigest("token-2"))->lastSeenAtMs, 1000);
}

} // namespace
