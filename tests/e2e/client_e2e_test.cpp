// The client as a teacher meets it: the boot screen, sign-in against the demo school, and the
// UI kit's dialog and toasts, driven over the automation socket.
#include "tests/support/client_process.h"
#include "tests/support/dev_server_process.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

class ClientE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ASSERT_TRUE(client.start(server.graphqlUrl(), server.rtUrl()));
    }
    vl::automation::Client& a() { return client.automation(); }
    QString textOf(const QString& name) { return a().read(name).value("text").toString(); }

    vl::testing::DevServerProcess server;
    vl::testing::ClientProcess client;
};

} // namespace

// A school server that takes connections and never answers: the session read stays in flight.
class SilentServer : public QTcpServer {
protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
    }
};

TEST(ClientBoot, OpensOnTheBootScreenWhileTheSessionIsRead) {
    SilentServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/edu/graphql").arg(silent.serverPort()));
    vl::testing::ClientProcess client;
    ASSERT_TRUE(client.start(url, QUrl(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(silent.serverPort()))));
    auto& a = client.automation();
    ASSERT_TRUE(a.waitVisible("boot.screen"));
    EXPECT_EQ(a.read("boot.message").value("text").toString(), QString::fromUtf8("Đang mở lớp học…"));
    EXPECT_EQ(a.request({{"cmd", "find"}, {"objectName", "boot.dot"}}).value("count").toInt(), 8);
    const auto window = a.read("main.window");
    // The frame has started: the window carries the base title.
    EXPECT_EQ(window.value("title").toString(), QString::fromUtf8("Lớp học — Velinora"));
    EXPECT_EQ(window.value("width").toInt(), 1366);
    EXPECT_EQ(window.value("height").toInt(), 820);
    EXPECT_EQ(window.value("minimumWidth").toInt(), 1024);
    EXPECT_EQ(window.value("minimumHeight").toInt(), 700);
    const auto route = a.request({{"cmd", "route"}});
    EXPECT_EQ(route.value("screen").toString(), QStringLiteral("boot"));
    EXPECT_EQ(route.value("path").toString(), QStringLiteral("/"));
}

TEST_F(ClientE2E, SignsInAsATeacherAndReachesMyDay) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    EXPECT_EQ(a().request({{"cmd", "route"}}).value("path").toString(), QStringLiteral("/dang-nhap"));
    ASSERT_TRUE(a().waitVisible("signIn.step1"));
    ASSERT_TRUE(a().waitHidden("bootCover"));  // it takes the pointer until it has left
    EXPECT_EQ(textOf("signIn.schoolTitle"), QString::fromUtf8("Trường của bạn"));

    ASSERT_TRUE(a().request({{"cmd", "type"}, {"objectName", "signIn.code"}, {"text", "demo"}}).value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("signIn.schoolCard"));
    EXPECT_FALSE(textOf("signIn.schoolName").isEmpty());
    ASSERT_TRUE(a().click("signIn.next").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("signIn.step2"));
    EXPECT_EQ(textOf("signIn.bannerTitle"), textOf("signIn.schoolName"));

    ASSERT_TRUE(a().request({{"cmd", "type"}, {"objectName", "signIn.username"}, {"text", "huong.nguyen"}}).value("ok").toBool());
    ASSERT_TRUE(a().request({{"cmd", "type"}, {"objectName", "signIn.password"}, {"text", "sai-mat-khau"}}).value("ok").toBool());
    ASSERT_TRUE(a().click("signIn.submit").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("signIn.alert"));
    EXPECT_EQ(a().read("signIn.alert").value("title").toString(),
              QString::fromUtf8("Mã trường, tên đăng nhập hoặc mật khẩu chưa đúng."));

    // The right password: the window reads the new session and lands on My Day.
    // The refusal kept the typed password and put the focus on it.
    for (int i = 0; i < 12; ++i) a().key("Backspace");
    ASSERT_TRUE(a().request({{"cmd", "type"}, {"objectName", "signIn.password"}, {"text", "Bangxanh2025"}}).value("ok").toBool());
    ASSERT_TRUE(a().click("signIn.submit").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("myDay.cards", 15000));
    const auto route = a().request({{"cmd", "route"}});
    EXPECT_EQ(route.value("path").toString(), QStringLiteral("/"));
    EXPECT_EQ(route.value("screen").toString(), QStringLiteral("myDay"));
}

TEST_F(ClientE2E, UnknownAddressShowsTheNotFoundScreen) {
    ASSERT_TRUE(a().navigate("/khong-co").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("notFound.screen"));
}

TEST_F(ClientE2E, ConfirmDialogEscapeFailureAndRetry) {
    ASSERT_TRUE(a().navigate("/dev/ui").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("gallery.screen"));
    // The boot cover takes the pointer until it has left.
    ASSERT_TRUE(a().waitHidden("bootCover"));

    // Escape while idle closes the dialog as the safe action.
    ASSERT_TRUE(a().click("gallery.openDialog").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("confirm.safe"));
    a().key("Escape");
    EXPECT_TRUE(a().waitHidden("confirm.safe"));

    // The gallery's action fails the first time: the dialog stays with its error line.
    ASSERT_TRUE(a().click("gallery.openDialog").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("confirm.action"));
    ASSERT_TRUE(a().click("confirm.action").value("ok").toBool());
    // A double press while the action runs is ignored, and so is Escape.
    EXPECT_TRUE(a().read("gallery.confirmModel").value("running").toBool());
    a().click("confirm.action");
    a().key("Escape");
    ASSERT_TRUE(a().waitVisible("confirm.error"));
    EXPECT_EQ(a().read("gallery.confirmModel").value("errorText").toString(), textOf("confirm.errorText"));
    EXPECT_FALSE(textOf("confirm.errorText").isEmpty());
    // One action ran for the two presses: the first failure is showing, not the second success.
    EXPECT_TRUE(a().read("confirm.safe").value("visible").toBool());

    // The second attempt succeeds and closes the dialog.
    ASSERT_TRUE(a().click("confirm.action").value("ok").toBool());
    EXPECT_TRUE(a().waitHidden("confirm.safe"));
}

TEST_F(ClientE2E, WarningToastIsNotPushedOutByAPlainOne) {
    ASSERT_TRUE(a().navigate("/dev/ui").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("gallery.screen"));
    // The boot cover takes the pointer until it has left.
    ASSERT_TRUE(a().waitHidden("bootCover"));
    ASSERT_TRUE(a().click("gallery.toastWarn").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("toast.card"));
    const QString warning = textOf("toast.text");
    ASSERT_TRUE(a().click("gallery.toastInfo").value("ok").toBool());
    EXPECT_EQ(textOf("toast.text"), warning);
}
