/*
 * Drives the automation server through answer() against a small QML window built fresh for each
 * test. The tests cover finding and reading items by objectName, clicking, typing and key presses,
 * and the refusal of hidden or absent targets. They also cover malformed commands, route reads,
 * navigation, and screenshots written to a file. The route is backed by the fixture's path string,
 * so a test can check the effect of navigate by reading path directly.
 */
#include "app/automation/automation_executor.h"
#include "app/automation/automation_server.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small window with a button, a text input and a hidden item.
const char* kQml = R"(
import QtQuick
Window {
    id: win
    width: 400; height: 300; visible: true
    property int clicks: 0
    property int escapes: 0
    Rectangle {
        objectName: "btn"; width: 100; height: 40; color: "blue"
        property string text: "Bấm " + win.clicks
        MouseArea { anchors.fill: parent; onClicked: win.clicks++ }
    }
    TextInput { objectName: "field"; y: 60; width: 200; height: 30 }
    Rectangle { objectName: "hidden"; y: 100; width: 10; height: 10; visible: false }
    Item { focus: true; Keys.onEscapePressed: win.escapes++; objectName: "keys" }
}
)";

class AutomationServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QQmlComponent component(&engine);
        component.setData(kQml, QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // The route reads path, reports the screen as "boot" while path is empty and as "screen:"
        // plus the path otherwise, and navigate simply stores the new path; the window lookup is
        // left empty.
        vl::automation::RouteAccess route{[this] { return path; }, [this] { return path.isEmpty() ? QStringLiteral("boot") : QStringLiteral("screen:") + path; },
                                          [this](const QString& p) { path = p; }};
        server = std::make_unique<vl::AutomationServer>(window.get(), std::move(route));
    }
    // Parses the compact reply back into an object; a reply that does not parse gives an empty
    // object, whose ok reads false.
    QJsonObject ask(const QByteArray& line) { return QJsonDocument::fromJson(server->answer(line)).object(); }

    // Members are destroyed in reverse order: the server first, then the window, then the engine
    // that created it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QString path;  // the route the window shows; empty is the boot screen
    std::unique_ptr<vl::AutomationServer> server;
};

} // namespace

TEST_F(AutomationServerTest, FindsAndReadsItems) {
    auto found = ask(R"({"id":1,"cmd":"find","objectName":"btn"})");
    EXPECT_TRUE(found.value("ok").toBool());
    EXPECT_TRUE(found.value("found").toBool());
    EXPECT_EQ(found.value("id").toInt(), 1);
    // A command without an id is still answered, and a name that matches nothing gives found
    // false.
    EXPECT_FALSE(ask(R"({"cmd":"find","objectName":"nothing"})").value("found").toBool());

    const auto read = ask(R"({"cmd":"read","objectName":"btn"})");
    // The button's text binds to win.clicks, so "Bấm 0" also confirms that nothing has clicked it
    // yet.
    EXPECT_EQ(read.value("text").toString(), QStringLiteral("Bấm 0"));
    EXPECT_TRUE(read.value("visible").toBool());
    EXPECT_TRUE(read.value("enabled").toBool());
    // The hidden rectangle is still found by name; read reports its visible flag as false.
    EXPECT_FALSE(ask(R"({"cmd":"read","objectName":"hidden"})").value("visible").toBool());
}

TEST_F(AutomationServerTest, ClicksTypesAndPressesKeys) {
    EXPECT_TRUE(ask(R"({"cmd":"click","objectName":"btn"})").value("ok").toBool());
    EXPECT_EQ(window->property("clicks").toInt(), 1);

    EXPECT_TRUE(ask(R"({"cmd":"type","objectName":"field","text":"Đức 3A"})").value("ok").toBool());
    EXPECT_EQ(ask(R"({"cmd":"read","objectName":"field"})").value("text").toString(), QStringLiteral("Đức 3A"));

    // Key events go to the focused item, so the item that holds the Escape handler is given focus
    // before the key is sent.
    window->findChild<QQuickItem*>("keys")->forceActiveFocus();
    EXPECT_TRUE(ask(R"({"cmd":"key","key":"Escape"})").value("ok").toBool());
    EXPECT_EQ(window->property("escapes").toInt(), 1);
}

TEST_F(AutomationServerTest, HiddenItemsCannotBeClicked) {
    const auto a = ask(R"({"cmd":"click","objectName":"hidden"})");
    EXPECT_FALSE(a.value("ok").toBool());
    // An invisible item cannot be clicked, and neither can a name that matches nothing; both give
    // ok false.
    EXPECT_FALSE(ask(R"({"cmd":"click","objectName":"nothing"})").value("ok").toBool());
}

TEST_F(AutomationServerTest, MalformedCommandsChangeNothing) {
    // Three failing inputs: invalid JSON, a click with no objectName, and a navigate to "nope".
    // Each must give ok false with a non-empty error and leave the click count and the route
    // untouched.
    for (const QByteArray line : {QByteArray("{"), QByteArray(R"({"cmd":"click"})"),
                                  QByteArray(R"({"cmd":"navigate","path":"nope"})")}) {
        const auto a = ask(line);
        EXPECT_FALSE(a.value("ok").toBool()) << line.constData();
        EXPECT_FALSE(a.value("error").toString().isEmpty());
    }
    EXPECT_EQ(window->property("clicks").toInt(), 0);
    EXPECT_EQ(path, QString());
}

TEST_F(AutomationServerTest, RoutesAndScreenshots) {
    EXPECT_EQ(ask(R"({"cmd":"route"})").value("screen").toString(), QStringLiteral("boot"));
    // navigate goes through RouteAccess::navigate, which stores the path that the next route
    // command reads back.
    ask(R"({"cmd":"navigate","path":"/dev/ui"})");
    const auto route = ask(R"({"cmd":"route"})");
    EXPECT_EQ(route.value("path").toString(), QStringLiteral("/dev/ui"));
    EXPECT_EQ(route.value("screen").toString(), QStringLiteral("screen:/dev/ui"));

    QTemporaryDir dir;
    const QString file = dir.filePath("shot.png");
    // The request is built with QJsonDocument so that the temporary file path is escaped correctly
    // inside the JSON string.
    const auto shot = ask(QJsonDocument(QJsonObject{{"cmd", "screenshot"}, {"path", file}}).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(shot.value("ok").toBool()) << shot.value("error").toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    // Writing into a directory that does not exist must fail with ok false, not report success.
    const auto missing = ask(QJsonDocument(QJsonObject{{"cmd", "screenshot"}, {"path", dir.filePath("no/such/dir/a.png")}})
                                 .toJson(QJsonDocument::Compact));
    EXPECT_FALSE(missing.value("ok").toBool());
}
