// Sign-in against the demo school as a teacher meets it, driven over the automation socket.
#include "tests/support/client_process.h"
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <QJsonArray>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Each test gets its own dev server and client process, so the request log and stored session
// start empty every time.
class SignInE2E : public ::testing::Test {
protected:
    // The server starts first because the client is launched with its GraphQL and realtime
    // addresses. Output capture is switched on before the launch so the tests that count lines,
    // and TearDown, see what the client printed.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        client.captureOutput();
        ASSERT_TRUE(client.start(server.graphqlUrl(), server.rtUrl()));
    }
    // The client's output is dumped only when the test has already failed, so passing runs stay
    // quiet.
    void TearDown() override {
        // What the client printed, when it helps to see why a test failed.
        if (HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(client.output()));
    }
    vl::automation::Client& a() { return client.automation(); }
    // Reads the object's "text" property. An object without one gives an empty string, so a
    // mismatch shows up as a failed comparison rather than an error.
    QString textOf(const QString& name) { return a().read(name).value("text").toString(); }
    // Returns the reply's "ok" field, which is false when the reply does not have it.
    bool type(const QString& name, const QString& text) {
        return a().request({{"cmd", "type"}, {"objectName", name}, {"text", text}}).value("ok").toBool();
    }
    // Deletes what the focused field holds, one character at a time.
    void erase(int count) {
        // It works on whatever field has focus, so callers click the field first.
        for (int i = 0; i < count; ++i) a().key("Backspace");
    }
    // Counts matching entries in the whole log since the server started, not since a point in the
    // test. Checks like "0 then 1" depend on that.
    int requestsOf(const QString& operation) {
        int n = 0;
        for (const QJsonValue& entry : control.log())
            if (entry.toObject().value("operationName").toString() == operation) ++n;
        return n;
    }
    // The route reply carries both the address ("path") and the name of the screen shown there
    // ("screen"). The tests poll on the screen because the address can change before the screen
    // does.
    QString path() { return a().request({{"cmd", "route"}}).value("path").toString(); }
    QString screen() { return a().request({{"cmd", "route"}}).value("screen").toString(); }

    // Step 1 with the demo school, then the credentials, then the submit button.
    void signIn(const QString& username, const QString& password) {
        // It ends at the submit click and waits for no outcome, so each test then waits for the
        // screen it expects.
        ASSERT_TRUE(a().waitVisible("signIn.step1"));
        // The boot cover takes the pointer until it has left.
        ASSERT_TRUE(a().waitHidden("bootCover"));
        ASSERT_TRUE(type("signIn.code", "demo"));
        ASSERT_TRUE(a().waitVisible("signIn.schoolCard"));
        ASSERT_TRUE(a().click("signIn.next").value("ok").toBool());
        ASSERT_TRUE(a().waitVisible("signIn.step2"));
        ASSERT_TRUE(type("signIn.username", username));
        ASSERT_TRUE(type("signIn.password", password));
        ASSERT_TRUE(a().click("signIn.submit").value("ok").toBool());
    }

    vl::testing::DevServerProcess server;
    vl::testing::DevServerControl control{server};
    vl::testing::ClientProcess client;
};

} // namespace

// The refusal keeps the user on /dang-nhap with both fields filled and focus on the password, so
// only the password needs retyping.
TEST_F(SignInE2E, AWrongPasswordIsRefusedWithTheFocusOnThePasswordAndTheTextKept) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("huong.nguyen", "sai-mat-khau");
    ASSERT_TRUE(a().waitVisible("signIn.alert"));
    EXPECT_EQ(a().read("signIn.alert").value("title").toString(),
              QString::fromUtf8("Mã trường, tên đăng nhập hoặc mật khẩu chưa đúng."));
    const QJsonObject password = a().read("signIn.password");
    EXPECT_EQ(password.value("text").toString(), QStringLiteral("sai-mat-khau"));
    EXPECT_TRUE(password.value("activeFocus").toBool());
    EXPECT_EQ(textOf("signIn.username"), QStringLiteral("huong.nguyen"));
    EXPECT_EQ(path(), QStringLiteral("/dang-nhap"));
}

// The guarded address sends a signed-out user to /dang-nhap. After sign-in the client returns to
// the address first asked for.
TEST_F(SignInE2E, AGuardedAddressOpenedSignedOutIsReopenedAfterSignIn) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    // A route whose screen is not built yet: it stays where it was reopened.
    ASSERT_TRUE(a().navigate("/class/abc/groups").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    EXPECT_EQ(path(), QStringLiteral("/dang-nhap"));
    signIn("huong.nguyen", "Bangxanh2025");
    ASSERT_TRUE(a().waitPath("/class/abc/groups", 15000)) << path().toStdString();
    EXPECT_EQ(screen(), QStringLiteral("groups"));
}

TEST_F(SignInE2E, AFirstPasswordAccountIsRefusedTheSlipPasswordAndGetsInWithANewOne) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    // The password printed on this account's slip is also the one the new-password form must
    // refuse.
    const QString slip = QStringLiteral("Vln-4827-qx");
    signIn("lan.nguyen", slip);
    ASSERT_TRUE(a().waitVisible("firstPassword.screen", 15000));
    EXPECT_EQ(path(), QStringLiteral("/doi-mat-khau"));

    // The password printed on the slip is refused here, before anything is sent.
    ASSERT_TRUE(type("firstPassword.newPassword", slip));
    ASSERT_TRUE(type("firstPassword.confirm", slip));
    // The click is not asserted because the form refuses client-side. The settle gives a stray
    // request time to show in the log before the count of zero is checked.
    a().click("firstPassword.submit");
    a().settle(300);
    EXPECT_EQ(path(), QStringLiteral("/doi-mat-khau"));
    EXPECT_EQ(requestsOf("ClassroomCompleteFirstPassword"), 0);

    const QString fresh = QStringLiteral("Bautroi-Xanh-2026");
    a().click("firstPassword.newPassword");
    // The slip is 11 characters long, so 11 Backspaces empty the field before the new password
    // goes in.
    erase(slip.size());
    ASSERT_TRUE(type("firstPassword.newPassword", fresh));
    a().click("firstPassword.confirm");
    erase(slip.size());
    ASSERT_TRUE(type("firstPassword.confirm", fresh));
    ASSERT_TRUE(a().click("firstPassword.submit").value("ok").toBool());
    ASSERT_TRUE(a().waitPath("/", 15000)) << path().toStdString();
    // Polls for up to 50 × 100 ms, about 5 s, because the path reaches "/" before My Day is built.
    for (int i = 0; i < 50 && screen() != QLatin1String("myDay"); ++i) a().settle(100);
    EXPECT_EQ(screen(), QStringLiteral("myDay"));
    EXPECT_EQ(requestsOf("ClassroomCompleteFirstPassword"), 1);
}

TEST_F(SignInE2E, ADeviceLimitAccountSignsOutAnotherDeviceAndGetsIn) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("hai.pham", "Phanmau#2024");
    // This account signs in to the device-limit screen at /thiet-bi. One listed device must be
    // picked before submit signs it out.
    ASSERT_TRUE(a().waitVisible("deviceLimit.screen", 15000));
    EXPECT_EQ(path(), QStringLiteral("/thiet-bi"));
    ASSERT_TRUE(a().waitVisible("deviceLimit.device0"));
    ASSERT_TRUE(a().click("deviceLimit.device0").value("ok").toBool());
    ASSERT_TRUE(a().click("deviceLimit.submit").value("ok").toBool());
    ASSERT_TRUE(a().waitPath("/", 15000)) << path().toStdString();
    for (int i = 0; i < 50 && screen() != QLatin1String("myDay"); ++i) a().settle(100);
    EXPECT_EQ(screen(), QStringLiteral("myDay"));
}

// The school resets the teacher's password while My Day's reads are held on the server: every one
// of them comes back refused, and the window signs out once.
TEST(SignInE2ERevoked, APasswordResetDuringReadsInFlightSignsOutOnceWithItsBanner) {
    // This test is not in the fixture. It builds its own server, control and client so it can hold
    // requests on the server before signing out.
    vl::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    vl::testing::DevServerControl control(server);
    vl::testing::ClientProcess client;
    client.captureOutput();
    ASSERT_TRUE(client.start(server.graphqlUrl(), server.rtUrl()));
    auto& a = client.automation();
    ASSERT_TRUE(a.waitVisible("signIn.step1"));
    ASSERT_TRUE(a.waitHidden("bootCover"));
    ASSERT_TRUE(a.request({{"cmd", "type"}, {"objectName", "signIn.code"}, {"text", "demo"}}).value("ok").toBool());
    ASSERT_TRUE(a.waitVisible("signIn.schoolCard"));
    ASSERT_TRUE(a.click("signIn.next").value("ok").toBool());
    ASSERT_TRUE(a.waitVisible("signIn.step2"));
    ASSERT_TRUE(a.request({{"cmd", "type"}, {"objectName", "signIn.username"}, {"text", "huong.nguyen"}}).value("ok").toBool());
    ASSERT_TRUE(a.request({{"cmd", "type"}, {"objectName", "signIn.password"}, {"text", "Bangxanh2025"}}).value("ok").toBool());
    ASSERT_TRUE(a.click("signIn.submit").value("ok").toBool());
    ASSERT_TRUE(a.waitVisible("myDay.cards", 15000));
    EXPECT_EQ(a.read("session.token").value("text").toString(), QStringLiteral("stored"));

    // Every read from now on waits on the server; My Day opened twice sends them again.
    ASSERT_TRUE(control.hold("*"));
    ASSERT_TRUE(a.navigate("/dev/ui").value("ok").toBool());
    ASSERT_TRUE(a.navigate("/").value("ok").toBool());
    ASSERT_TRUE(a.navigate("/dev/ui").value("ok").toBool());
    ASSERT_TRUE(a.navigate("/").value("ok").toBool());
    // It waits until at least three requests are held. The sessions are revoked while they wait,
    // so each read is answered as refused once released.
    ASSERT_TRUE(control.waitUntilHeld({}, 3));
    ASSERT_GT(control.revokeSessions("huong.nguyen", "PASSWORD_RESET"), 0);
    // The hold is lifted before the release so nothing sent afterwards is held again. At least the
    // three held reads must come back.
    ASSERT_TRUE(control.clearFaults());
    ASSERT_GE(control.release(), 3);

    ASSERT_TRUE(a.waitVisible("signIn.screen", 15000));
    EXPECT_EQ(a.request({{"cmd", "route"}}).value("path").toString(), QStringLiteral("/dang-nhap"));
    ASSERT_TRUE(a.waitVisible("signIn.notice"));
    EXPECT_EQ(a.read("signIn.notice").value("text").toString(),
              QString::fromUtf8("Máy này đã bị đăng xuất vì mật khẩu vừa được đặt lại — đăng nhập bằng mật khẩu mới trên phiếu"));
    EXPECT_EQ(a.read("session.token").value("text").toString(), QStringLiteral("none"));
    a.settle(500);
    // Several reads come back refused, yet the client reports a lost session exactly once.
    EXPECT_EQ(client.output().count(QStringLiteral("[api] session lost")), 1) << client.output().toStdString();
}

// "Tải lại" on the crash screen rebuilds the window's session on the same address; the signed-in
// session survives it.
TEST_F(SignInE2E, ReloadFromTheCrashScreenRebuildsTheSessionAndKeepsTheSignIn) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("huong.nguyen", "Bangxanh2025");
    ASSERT_TRUE(a().waitVisible("myDay.cards", 15000));
    ASSERT_TRUE(a().navigate("/dev/crash").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("routeCrash.screen"));
    ASSERT_TRUE(a().click("routeCrash.state.action").value("ok").toBool());
    // The new session opens the same address, which fails again on purpose.
    ASSERT_TRUE(a().waitVisible("routeCrash.screen"));
    EXPECT_EQ(path(), QStringLiteral("/dev/crash"));
    // It counts two crash lines: one for the first visit and one after "Tải lại" reopened
    // /dev/crash.
    EXPECT_EQ(client.output().count(QStringLiteral("[route-crash] /dev/crash")), 2);
    ASSERT_TRUE(a().navigate("/").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("myDay.cards", 15000));
    // "stored" after the reload shows the signed-in session outlived the rebuilt window session.
    EXPECT_EQ(a().read("session.token").value("text").toString(), QStringLiteral("stored"));
}
