// The sign-in screens as the window shows them: each QML file over its real view-model, in a
// shown window, driven by object names and the keyboard, with QML kept free of warnings.
#include "app/frame/testing/screen_frame_rig.h"
#include "app/signin/device_limit_model.h"
#include "app/signin/first_password_model.h"
#include "app/signin/model_test_fixture.h"
#include "app/signin/sign_in_model.h"
#include "app/signin/slip_password.h"
#include "app/ui/ui_setup.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>

Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_FramePlugin)
Q_IMPORT_QML_PLUGIN(Velinora_SignInPlugin)

namespace vl::signin {
namespace {

using api::testing::FakeTransport;

// Collects Qt warnings while alive; messages that contain one of `expected` are let through.
class WarningLog {
public:
    // Qt's message handler is a plain function pointer, so the captureless lambda below reaches
    // its state through function-local statics. A new WarningLog clears the list and replaces the
    // expected parts, so only one should be alive at a time.
    explicit WarningLog(QStringList expected = {}) {
        messages().clear();
        expectedParts() = std::move(expected);
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Debug and info output, and lines starting with "[api]", never count as warnings.
            if (type == QtDebugMsg || type == QtInfoMsg || text.startsWith(QLatin1String("[api]"))) return;
            for (const QString& part : expectedParts())
                if (text.contains(part)) return;
            messages().append(text);
        });
    }
    // Puts back whichever handler was installed before this log.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // Returns the collected messages and leaves the list empty.
    QStringList take() { return std::exchange(messages(), {}); }

private:
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    static QStringList& expectedParts() {
        static QStringList parts;
        return parts;
    }
    QtMessageHandler previous_;
};

// Depth-first with the parent before its children, so the first match is the first item in tree
// order.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (item->objectName() == name) out.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children) collect(child, name, out);
}

class SignInScreensTest : public testing::ModelTest {
protected:
    // The window is shown, exposed and activated before any screen opens, so key clicks reach it
    // and items can hold active focus.
    void SetUp() override {
        ui::loadFonts();
        ui::installImageProviders(engine);
        window.resize(1280, 860);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.requestActivate();
        QCoreApplication::processEvents();
    }

    // Shows `file` (a screen of Velinora.SignIn) over `model`.
    void open(const char* file, QObject* model) {
        QQmlComponent component(&engine);
        // The screen is built from inline QML: the two imports, then the file's type sized to the
        // window. The qrc URL only names the component.
        component.setData(QByteArray("import QtQuick\nimport Velinora.SignIn\n") + file + " { width: 1280; height: 860 }\n",
                          QUrl(QStringLiteral("qrc:/inline/SignInScreensTest.qml")));
        ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
        // model and frame are passed as initial properties, so they are set before the screen's
        // bindings first run.
        screen.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(model)},
             {QStringLiteral("frame"), QVariant::fromValue<QObject*>(&frameRig.frame)}})));
        ASSERT_TRUE(screen) << qPrintable(component.errorString());
        // Without a parent item in the window, the screen would not be drawn or take focus.
        screen->setParentItem(window.contentItem());
        settle();
    }
    void settle() {
        // Runs the fixture's flush and then Qt's pending events, so answers and the QML reactions
        // to them both land before the next check.
        flush();
        QCoreApplication::processEvents();
    }
    QQuickItem* item(const QString& name) {
        QList<QQuickItem*> found;
        collect(window.contentItem(), name, found);
        // The first match in tree order, or null when no item has the name.
        return found.isEmpty() ? nullptr : found.first();
    }
    bool shows(const QString& name) {
        QQuickItem* i = item(name);
        // A found item that is hidden counts as not shown.
        return i && i->isVisible();
    }
    void press(const QString& name) {
        QQuickItem* i = item(name);
        ASSERT_TRUE(i) << qPrintable(name);
        // Emits the item's clicked signal directly rather than clicking with the mouse, so
        // position and overlap do not matter.
        QMetaObject::invokeMethod(i, "clicked");
        settle();
    }
    // The object name of the item with the focus, or of the nearest named item around it (a
    // field's input sits inside the named field).
    QString focused() {
        // Walks up from the focus item to the first ancestor with an object name; the result is
        // empty when nothing named encloses the focus.
        for (QQuickItem* i = window.activeFocusItem(); i; i = i->parentItem())
            if (!i->objectName().isEmpty()) return i->objectName();
        return {};
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window, key, modifiers);
        settle();
    }
    void typeText(const char* text) {
        // One key click per character, settling only once at the end.
        for (const char* c = text; *c; ++c) QTest::keyClick(&window, *c);
        settle();
    }
    // The title as assistive technology sees it: a heading that takes the focus and has it.
    void expectFocusedHeading(const QString& name, const QString& text) {
        QQuickItem* title = item(name);
        ASSERT_TRUE(title) << qPrintable(name);
        // The message names the item that holds the focus when the check fails.
        EXPECT_EQ(window.activeFocusItem(), title) << "focus is on " << qPrintable(focused());
        EXPECT_EQ(title->property("text").toString(), text);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(title);
        ASSERT_TRUE(accessible);
        // Assistive tools must see a focusable, focused heading whose name equals the visible
        // text.
        EXPECT_EQ(accessible->role(), QAccessible::Heading);
        EXPECT_EQ(accessible->text(QAccessible::Name), text);
        EXPECT_TRUE(accessible->state().focusable);
        EXPECT_TRUE(accessible->state().focused);
    }

    // A non-empty rememberedCode makes the screen open on step 2, as the second case of the first
    // test checks.
    std::unique_ptr<SignInModel> signIn(const QString& rememberedCode = {}, QList<RecentSchoolEntry> recent = {}) {
        SignInSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.timers = &time;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.rememberedCode = rememberedCode;
        setup.recentSchools = std::move(recent);
        // Only the SessionHooks part is filled; the sign-in-only hooks stay empty.
        static_cast<SessionHooks&>(setup.hooks) = sessionHooks();
        return std::make_unique<SignInModel>(std::move(setup));
    }
    std::unique_ptr<FirstPasswordModel> firstPassword() {
        frame::PendingSignIn pending;
        pending.ticket = "t-1";
        pending.fullName = QString::fromUtf8("Nguyễn Thu Hương");
        pending.kind = QString("TEACHER");
        // The pending sign-in holds the slip password only as a digest.
        pending.slipPassword = slipPasswordDigest("Slip-Pass-2024");
        pending.username = "huong.nguyen";
        store.setPending(pending);
        FirstPasswordSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.hooks = sessionHooks();
        return std::make_unique<FirstPasswordModel>(std::move(setup));
    }
    std::unique_ptr<DeviceLimitModel> deviceLimit() {
        auto device = [](const char* id, const char* label) {
            return QJsonObject{{"__typename", "Device"}, {"id", id}, {"label", label}, {"platform", "MACOS"},
                               {"lastSeenAt", "2026-09-21T03:00:00Z"}, {"current", false}};
        };
        frame::DeviceLimit limit;
        limit.ticket = "d-1";
        // Two devices, neither of them current, matching the maxDevices of 2 set below.
        limit.devices = QJsonArray{device("a", "MacBook"), device("b", "iMac")}.toVariantList();
        store.setDeviceLimit(limit);
        DeviceLimitSetup setup;
        setup.api = &cached;
        setup.store = &store;
        setup.texts = &appTable();
        setup.clock = &time.clock();
        setup.maxDevices = 2;
        setup.hooks = sessionHooks();
        return std::make_unique<DeviceLimitModel>(std::move(setup));
    }

    // frameRig gives the screen its frame object. Members are destroyed in reverse order: screen
    // first, then window, engine and frameRig.
    frame::testing::ScreenFrameRig frameRig{time};
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screen;
};

TEST_F(SignInScreensTest, SignInOpensOnTheStepsTitleAndTabsOnToItsFirstField) {
    {
        SCOPED_TRACE("step 1");
        WarningLog log;
        auto model = signIn();
        open("SignInScreen", model.get());
        expectFocusedHeading("signIn.schoolTitle", text("signIn.schoolTitle"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focused(), "signIn.code");
        key(Qt::Key_Backtab);
        EXPECT_NE(focused(), "signIn.schoolTitle") << "the title is no stop of the tab chain";
        // The screen is destroyed inside the log's scope, so warnings raised during teardown are
        // caught too.
        screen.reset();
        EXPECT_TRUE(log.take().isEmpty());
    }
    {
        SCOPED_TRACE("step 2, with a remembered code");
        WarningLog log;
        // With "demo" remembered, the school step is skipped.
        auto model = signIn("demo");
        open("SignInScreen", model.get());
        expectFocusedHeading("signIn.title", text("signIn.title"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focused(), "signIn.username");
        screen.reset();
        EXPECT_TRUE(log.take().isEmpty());
    }
}

TEST_F(SignInScreensTest, SignInsOwnFocusMovesStay) {
    WarningLog log;
    auto model = signIn();
    open("SignInScreen", model.get());
    typeText("demo");  // typed nowhere: the title has the focus
    EXPECT_TRUE(model->code().isEmpty());
    key(Qt::Key_Tab);
    typeText("demo");
    // Passing the lookup delay sends the school lookup, which the next answer completes with a
    // school named Demo.
    time.advance(kLookupDelayMs);
    settle();
    transport.answerNext(FakeTransport::data(
        {{"schoolByCode", QJsonObject{{"__typename", "School"}, {"code", "demo"}, {"name", "Demo"}, {"logoUrl", QJsonValue::Null}}}}));
    settle();
    key(Qt::Key_Return);  // "Tiếp"
    EXPECT_EQ(model->step(), 2);
    // On step 2 the focus lands on the user name, not on the title.
    EXPECT_EQ(focused(), "signIn.username");

    // Both fields empty: both marked, the user name focused.
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "signIn.password");
    press("signIn.submit");
    EXPECT_EQ(focused(), "signIn.username");
    EXPECT_EQ(item("signIn.username")->property("errorText").toString(), text("signIn.usernameEmpty"));
    EXPECT_EQ(item("signIn.password")->property("errorText").toString(), text("signIn.passwordEmpty"));

    // Going back to the school step puts the focus on the code field.
    press("signIn.changeSchool");
    EXPECT_EQ(focused(), "signIn.code");
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInScreensTest, RecentSchoolsShowTheirLogoOrTheCap) {
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString logoPath = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(logoPath));
    const QString missing = dir.filePath("missing.png");
    // The missing file's path is the expected part, so only that load failure is let through.
    WarningLog log({missing});  // the failing logo is announced, and expected
    // Three rows: a logo file that exists, a logo path with no file behind it, and no logo at all.
    auto model = signIn({}, {{"a", "School A", QUrl::fromLocalFile(logoPath).toString()},
                             {"b", "School B", QUrl::fromLocalFile(missing).toString()},
                             {"c", "School C", {}}});
    open("SignInScreen", model.get());

    const struct {
        const char* row;
        bool logo;
    } rows[] = {{"signIn.recent0", true}, {"signIn.recent1", false}, {"signIn.recent2", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        QQuickItem* row = item(r.row);
        ASSERT_TRUE(row);
        auto* image = row->findChild<QQuickItem*>("listRow.image");
        auto* icon = row->findChild<QQuickItem*>("listRow.icon");
        ASSERT_TRUE(image && icon);
        if (image->property("status").toInt() == 2) {  // Image.Loading: it loads off the thread
            QSignalSpy status(image, SIGNAL(statusChanged(QQuickImageBase::Status)));
            // Waits for status changes, up to 5 seconds each, until the image is no longer
            // loading.
            while (image->property("status").toInt() == 2 && status.wait(5000)) {
            }
        }
        // Only a logo that actually loads is shown; a missing file or an empty URL shows the icon
        // instead.
        EXPECT_EQ(image->isVisible(), r.logo);
        EXPECT_EQ(icon->isVisible(), !r.logo);
        // The icon keeps its name even when it is hidden.
        EXPECT_EQ(icon->property("name").toString(), "graduation-cap");
    }

    // The list comes first after the title.
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "signIn.recent0");
    // Return on a recent row chooses that school and moves straight to step 2.
    key(Qt::Key_Return);
    EXPECT_EQ(model->step(), 2);
    EXPECT_EQ(focused(), "signIn.username");
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInScreensTest, FirstPasswordOpensOnItsTitleAndTabsOnToTheNewPassword) {
    WarningLog log;
    auto model = firstPassword();
    open("FirstPasswordScreen", model.get());
    // The expected title ends with the last word of the pending fullName.
    expectFocusedHeading("firstPassword.title", QString::fromUtf8("Chào Hương!"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "firstPassword.newPassword");
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInScreensTest, FirstPasswordNotKeptLeavesOnlyTheWayBackToSignIn) {
    WarningLog log;
    // tokenStored is false here, and the test expects the not-kept alert after a successful
    // answer.
    tokenStored = false;
    auto model = firstPassword();
    open("FirstPasswordScreen", model.get());
    model->setNewPassword("Hoa-Sen-2024");
    model->setConfirm("Hoa-Sen-2024");
    // Submitting sends the request; the answer below carries a session token that is then not
    // kept.
    press("firstPassword.submit");
    transport.answerNext(FakeTransport::data(
        {{"completeFirstPasswordChange", QJsonObject{{"status", "OK"}, {"sessionToken", "tok-7"}}}}));
    settle();
    EXPECT_TRUE(shows("firstPassword.alert"));
    EXPECT_EQ(item("firstPassword.alert")->property("title").toString(), text("firstPassword.notKeptTitle"));
    // Once the alert shows, the form is disabled and the button back to sign-in is the only way
    // on.
    EXPECT_FALSE(item("firstPassword.submit")->isEnabled());
    EXPECT_FALSE(item("firstPassword.newPassword")->isEnabled());
    ASSERT_TRUE(shows("firstPassword.backToSignIn"));
    press("firstPassword.backToSignIn");
    // Going back uses the sign-in route and nothing else.
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInScreensTest, DeviceLimitOpensOnItsTitleAndTabsOnToTheFirstDevice) {
    WarningLog log;
    auto model = deviceLimit();
    open("DeviceLimitScreen", model.get());
    // The expected title counts the two listed devices.
    expectFocusedHeading("deviceLimit.title", QString::fromUtf8("Tài khoản của bạn đang mở trên 2 máy khác"));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "deviceLimit.device0");
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(SignInScreensTest, DeviceLimitNotKeptLeavesOnlyTheWayBackToSignIn) {
    WarningLog log;
    tokenStored = false;
    auto model = deviceLimit();
    open("DeviceLimitScreen", model.get());
    // One of the two devices is chosen before submitting.
    press("deviceLimit.device1");
    press("deviceLimit.submit");
    transport.answerNext(FakeTransport::data({{"resolveDeviceLimit", QJsonObject{{"status", "OK"}, {"sessionToken", "tok-3"}}}}));
    settle();
    EXPECT_TRUE(shows("deviceLimit.alert"));
    EXPECT_EQ(item("deviceLimit.alert")->property("title").toString(), text("deviceLimit.notKeptTitle"));
    EXPECT_FALSE(item("deviceLimit.submit")->isEnabled());
    // The device rows are disabled along with the submit button.
    EXPECT_FALSE(item("deviceLimit.device0")->isEnabled());
    ASSERT_TRUE(shows("deviceLimit.backToSignIn"));
    press("deviceLimit.backToSignIn");
    EXPECT_EQ(routes, QStringList{"/dang-nhap"});
    screen.reset();
    EXPECT_TRUE(log.take().isEmpty());
}

} // namespace
} // namespace vl::signin
