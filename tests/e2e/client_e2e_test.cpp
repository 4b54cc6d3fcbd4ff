// The client as a teacher meets it: the boot screen, then the UI kit's dialog and toasts,
// driven over the automation socket.
#include "tests/e2e/client_process.h"
#include "tests/support/dev_server_process.h"

#include <QJsonDocument>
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

TEST_F(ClientE2E, OpensOnTheBootScreenInTheMainWindow) {
    ASSERT_TRUE(a().waitVisible("boot.screen"));
    EXPECT_EQ(textOf("boot.message"), QString::fromUtf8("Đang mở lớp học…"));
    EXPECT_EQ(a().request({{"cmd", "find"}, {"objectName", "boot.dot"}}).value("count").toInt(), 8);
    const auto window = a().read("main.window");
    EXPECT_EQ(window.value("title").toString(), QString::fromUtf8("Velinora — Lớp học"));
    EXPECT_EQ(window.value("width").toInt(), 1366);
    EXPECT_EQ(window.value("height").toInt(), 820);
    EXPECT_EQ(window.value("minimumWidth").toInt(), 1024);
    EXPECT_EQ(window.value("minimumHeight").toInt(), 700);
    EXPECT_EQ(a().request({{"cmd", "route"}}).value("screen").toString(), QStringLiteral("boot"));
}

TEST_F(ClientE2E, ConfirmDialogEscapeFailureAndRetry) {
    ASSERT_TRUE(a().navigate("/dev/ui").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("gallery.screen"));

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
    ASSERT_TRUE(a().click("gallery.toastWarn").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("toast.card"));
    const QString warning = textOf("toast.text");
    ASSERT_TRUE(a().click("gallery.toastInfo").value("ok").toBool());
    EXPECT_EQ(textOf("toast.text"), warning);
}
