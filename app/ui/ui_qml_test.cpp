// The kit as a client uses it: the static module imported through its plugin, every component
// created from QML, and the gallery rendered in a window and driven by object names.
#include "app/ui/ui_settings.h"
#include "app/ui/ui_setup.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

// Registers the statically linked plugin so that "import Velinora.Ui" in the inline QML resolves.
Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)

namespace vl::ui {
namespace {

// Collects Qt warnings while alive, so a test can insist that QML stayed quiet.
class WarningLog {
public:
    // Keeps every message above debug and info level. The handler is a captureless lambda because
    // qInstallMessageHandler takes a plain function pointer, which is why the list lives in static
    // storage.
    WarningLog() {
        messages().clear();
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg) messages().append(text);
        });
    }
    // Puts back the handler that was active before. Logs that overlap must therefore end in the
    // reverse order of their creation.
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // Hands over the messages gathered so far and empties the list, so a later take sees only
    // newer ones.
    QStringList take() { return std::exchange(messages(), {}); }

private:
    static QStringList& messages() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous_;
};

// Puts `body` inside an 800 × 600 root Item that imports QtQuick and the kit. GalleryTest replaces
// that exact header text to make the gallery itself the root.
QByteArray wrap(const char* body) {
    return QByteArray("import QtQuick\nimport Velinora.Ui\nItem {\n width: 800; height: 600\n") + body + "\n}\n";
}

struct ComponentCase {
    const char* name;
    const char* qml;
};

class UiComponentTest : public ::testing::TestWithParam<ComponentCase> {};

TEST_P(UiComponentTest, LoadsWithoutErrorsOrWarnings) {
    loadFonts();
    QQmlEngine engine;
    installImageProviders(engine);
    // Created after fonts and providers are set up, so only messages from loading and creating the
    // component are counted.
    WarningLog log;
    QQmlComponent component(&engine);
    // The file URL is not read; it gives each case its own name in any error text.
    component.setData(wrap(GetParam().qml), QUrl::fromLocalFile(QStringLiteral("/inline/%1.qml").arg(GetParam().name)));
    ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << qPrintable(component.errorString());
    // Lets work queued during creation run, so the warnings it logs are in the list before take.
    QCoreApplication::processEvents();
    const QStringList warnings = log.take();
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(u'\n'));
}

// Each case creates one component with enough properties set to run its bindings; Theme and
// UiSettings are read as singletons.
INSTANTIATE_TEST_SUITE_P(
    EveryComponent, UiComponentTest,
    ::testing::Values(
        ComponentCase{"Theme", "property color c: Theme.accent; property int d: Theme.motionNormal"},
        ComponentCase{"UiSettings", "property bool r: UiSettings.reducedMotion"},
        ComponentCase{"UiText", "UiText { text: \"Đặng Thị Ngọc Huyền\"; variant: \"headline\" }"},
        ComponentCase{"TabularText", "TabularText { text: \"00:45:09\" }"},
        ComponentCase{"Icon", "Icon { name: \"check\"; color: Theme.success }"},
        ComponentCase{"FocusRing", "Rectangle { width: 80; height: 40; FocusRing { shown: true } }"},
        ComponentCase{"Elevation", "Elevation { width: 200; height: 100 }"},
        ComponentCase{"Card", "Card { width: 300; elevated: true; UiText { text: \"Thẻ\" } }"},
        ComponentCase{"ActionButton", "ActionButton { kind: \"ghost\"; text: \"Xem\"; iconName: \"chevron-right\" }"},
        ComponentCase{"PrimaryButton", "PrimaryButton { text: \"Đăng nhập\"; busy: true; busyText: \"Đang đăng nhập…\" }"},
        ComponentCase{"SecondaryButton", "SecondaryButton { text: \"Để sau\"; enabled: false }"},
        ComponentCase{"DangerButton", "DangerButton { text: \"Kết thúc lớp\" }"},
        ComponentCase{"IconButton", "IconButton { iconName: \"x\"; text: \"Đóng\" }"},
        ComponentCase{"TextField", "TextField { width: 300; label: \"Mật khẩu\"; password: true; errorText: \"Sai\" }"},
        ComponentCase{"Banner", "Banner { width: 500; kind: \"warning\"; title: \"Chú ý\"; text: \"Mạng yếu\"; actionText: \"Thử lại\"; dismissible: true }"},
        ComponentCase{"LoadingIndicator", "LoadingIndicator { text: \"Đang tải…\" }"},
        ComponentCase{"Skeleton", "Skeleton { width: 200 }"},
        ComponentCase{"EmptyState", "EmptyState { width: 400; title: \"Chưa có gì\"; body: \"Trống\" }"},
        ComponentCase{"ErrorState", "ErrorState { width: 400; title: \"Chưa mở được lớp học\" }"},
        ComponentCase{"ListRow", "ListRow { width: 400; title: \"Huyền\"; subtitle: \"Trong lớp\"; initials: \"NH\"; selected: true; Icon { name: \"mic\" } }"},
        ComponentCase{"ConfirmDialog", "ConfirmDialog { model: ConfirmDialogModel {} }"},
        ComponentCase{"ToastHost", "ToastHost { anchors.fill: parent; queue: ToastQueue {} }"},
        ComponentCase{"GalleryScreen", "GalleryScreen { anchors.fill: parent }"}),
    [](const ::testing::TestParamInfo<ComponentCase>& info) { return std::string(info.param.name); });

// Images load off the thread: waits for the outcome of `image`'s load, if one is running.
void waitForImage(QQuickItem* image) {
    // Compared with the status property read as an int.
    constexpr int kLoading = 2;  // Image.Loading
    if (image->property("status").toInt() != kLoading) return;
    // Connects by the signal's signature string, since only a QQuickItem pointer is at hand.
    QSignalSpy status(image, SIGNAL(statusChanged(QQuickImageBase::Status)));
    // Each wait lasts up to 5 s for the next status change. The loop ends once the status leaves
    // Loading or a wait times out, and the visibility checks then run on whatever state was
    // reached.
    while (image->property("status").toInt() == kLoading && status.wait(5000)) {
    }
}

// A row's leading image shows once loaded; none, one still loading or one that fails leaves the
// icon (or the initials) in its place.
TEST(UiListRow, LeadingImageFallsBackToTheIcon) {
    loadFonts();
    QQmlEngine engine;
    installImageProviders(engine);
    // The logo is a resource of the module and loads; `missing` points at a local file that cannot
    // load.
    const QString logo = QStringLiteral("qrc:/qt-project.org/imports/Velinora/Ui/logo-mark.svg");
    const QString missing = QUrl::fromLocalFile(QStringLiteral("/nonexistent/velinora/logo.png")).toString();
    const struct {
        const char* why;
        QString source;
        const char* initials;
        bool imageShown;
    } cases[] = {
        {"no image", QString(), "", false},
        {"loaded", logo, "", true},
        {"failed", missing, "", false},
        {"failed, with initials", missing, "NH", false},
        {"loaded over initials", logo, "NH", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WarningLog log;
        QQmlComponent component(&engine);
        component.setData(wrap("ListRow { objectName: \"row\"; width: 400; title: \"Trường Demo\"; iconName: \"graduation-cap\" }"),
                          QUrl::fromLocalFile(QStringLiteral("/inline/list_row.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_NE(root, nullptr) << qPrintable(component.errorString());
        auto* row = root->findChild<QQuickItem*>(QStringLiteral("row"));
        ASSERT_NE(row, nullptr);
        // Set after creation, the way a client binding would change them, and reset for every case
        // on a fresh row.
        row->setProperty("initials", QString::fromUtf8(c.initials));
        row->setProperty("imageSource", c.source);
        auto* image = row->findChild<QQuickItem*>(QStringLiteral("listRow.image"));
        auto* icon = row->findChild<QQuickItem*>(QStringLiteral("listRow.icon"));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(icon, nullptr);
        waitForImage(image);
        EXPECT_EQ(image->isVisible(), c.imageShown);
        // The icon shows only when no image shows and the initials are empty. With "failed, with
        // initials", for example, both the image and the icon stay hidden.
        EXPECT_EQ(icon->isVisible(), !c.imageShown && !*c.initials);
        const QStringList warnings = log.take();
        // A failed load may log a warning, so warnings are checked only for sources other than
        // `missing`.
        if (c.source != missing) EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(u'\n'));
    }
}

TEST(UiTheme, ReducedMotionZeroesEveryDuration) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(wrap("property var durations: [Theme.motionFast, Theme.motionNormal, Theme.motionSlow]; property bool r: UiSettings.reducedMotion; property bool t: Theme.reducedMotion"),
                      QUrl::fromLocalFile(QStringLiteral("/inline/theme.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << qPrintable(component.errorString());
    // UiSettings is one shared instance. The object is not recreated between the settings, so
    // these checks cover bindings updating live, and the last line puts the setting back for later
    // tests.
    UiSettings::instance().setReducedMotion(false);
    // Fast, normal and slow durations in milliseconds while reduced motion is off.
    EXPECT_EQ(object->property("durations").toList(), QVariantList({120, 160, 220}));
    UiSettings::instance().setReducedMotion(true);
    EXPECT_TRUE(object->property("r").toBool());
    EXPECT_TRUE(object->property("t").toBool());
    EXPECT_EQ(object->property("durations").toList(), QVariantList({0, 0, 0}));
    UiSettings::instance().setReducedMotion(false);
}

// --- The gallery in a 1366 × 820 window ------------------------------------------------------

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadFonts();
        // TearDown turns reduced motion back off, because the setting is shared by the whole test
        // binary.
        UiSettings::instance().setReducedMotion(true);  // no animation in flight while grabbing
        installImageProviders(*view.engine());
        // The gallery root follows the window's size, which the later resize in
        // RendersAtLaptopSize relies on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1366, 820);
        QQmlComponent component(view.engine());
        // With an empty body and the Item header swapped out, the document becomes a bare
        // GalleryScreen as its root.
        component.setData(wrap("").replace("Item {\n width: 800; height: 600\n", "GalleryScreen {\n"),
                          QUrl::fromLocalFile(QStringLiteral("/inline/gallery.qml")));
        ASSERT_TRUE(component.isReady()) << qPrintable(component.errorString());
        // The view takes the created object as its root; the URL is empty because the component
        // came from data.
        view.setContent(QUrl(), &component, component.create());
        ASSERT_NE(view.rootObject(), nullptr);
        view.show();
        // Clicks, focus checks and window grabs all need the window to be exposed first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();  // deferred focus moves
    }
    void TearDown() override { UiSettings::instance().setReducedMotion(false); }

    // Uses EXPECT because an ASSERT cannot return a value here. A missing name is reported and
    // null comes back for the caller to ASSERT on.
    QQuickItem* item(const char* name) {
        auto* found = view.rootObject()->findChild<QQuickItem*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Makes no check of its own; callers assert on the result.
    QObject* object(const char* name) { return view.rootObject()->findChild<QObject*>(QLatin1String(name)); }

    // Scrolls `target` into the window and clicks its centre.
    void click(const char* name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr);
        QQuickItem* page = item("gallery.page");
        QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // Only a vertical miss is handled. With an 820 px window and a centre at y 1500 while
        // contentY is 0, the wanted offset is 1500 − 410 = 1090. That offset is clamped to the
        // last scroll position, and the centre is then mapped again.
        if (centre.y() < 0 || centre.y() > view.height()) {
            const qreal bottom = page->property("contentHeight").toReal() - page->height();
            const qreal wanted = page->property("contentY").toReal() + centre.y() - view.height() / 2;
            page->setProperty("contentY", qBound<qreal>(0, wanted, bottom));
            centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        }
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        // Lets the click's results, such as a dialog opening or a focus move, settle before the
        // caller checks them.
        QCoreApplication::processEvents();
    }

    void save(const QString& file) {
        const QImage image = view.grabWindow();
        ASSERT_FALSE(image.isNull());
        // The file goes into the directory named by the VL_UI_RENDER_DIR macro.
        const QString path = QDir(QStringLiteral(VL_UI_RENDER_DIR)).filePath(file);
        EXPECT_TRUE(image.save(path)) << qPrintable(path);
    }

    QQuickView view;
};

TEST_F(GalleryTest, RendersAtLaptopSize) {
    save(QStringLiteral("gallery.png"));
    // The gallery starts with active focus on its focusedButton, and visualFocus must be set, so
    // that button's focus ring shows in the grab.
    EXPECT_EQ(view.activeFocusItem(), item("gallery.focusedButton"));
    EXPECT_TRUE(view.activeFocusItem()->property("visualFocus").toBool());

    // The whole page, for review.
    QQuickItem* page = item("gallery.page");
    // Growing the window to the page's contentHeight lets the second grab hold the whole page
    // without scrolling.
    view.resize(1366, int(page->property("contentHeight").toReal()));
    QCoreApplication::processEvents();
    save(QStringLiteral("gallery_full.png"));
}

TEST_F(GalleryTest, ConfirmDialogOpensOnTheSafeChoiceAndEscapeCloses) {
    click("gallery.openDialog");
    QObject* model = object("gallery.confirmModel");
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->property("open").toBool());
    ASSERT_NE(view.activeFocusItem(), nullptr);
    // Opening the dialog moves active focus onto the button named confirm.safe.
    EXPECT_EQ(view.activeFocusItem()->objectName(), QStringLiteral("confirm.safe"));
    EXPECT_TRUE(view.activeFocusItem()->property("visualFocus").toBool());  // its focus ring shows
    save(QStringLiteral("gallery_dialog.png"));

    // Escape closes the dialog, which the model reports through open.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(model->property("open").toBool());
}

TEST_F(GalleryTest, ActionButtonRunsAndBlocksEscapeWhileRunning) {
    click("gallery.openDangerDialog");
    QObject* model = object("gallery.confirmModel");
    // Clicking the action puts the model into running; the Escape after it must leave the dialog
    // open.
    click("confirm.action");
    EXPECT_TRUE(model->property("running").toBool());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(model->property("open").toBool());
    save(QStringLiteral("gallery_dialog_running.png"));
}

TEST_F(GalleryTest, ToastButtonsShowToastsByTheQueueRules) {
    QObject* toasts = object("gallery.toasts");
    ASSERT_NE(toasts, nullptr);
    // The error toast has a retry button and is therefore must-show, so the info toast clicked
    // next waits. Closing the error shows that waiting toast.
    click("gallery.toastError");
    EXPECT_EQ(toasts->property("kind").toString(), QStringLiteral("error"));
    click("gallery.toastInfo");  // waits behind the error toast with its retry button
    EXPECT_EQ(toasts->property("kind").toString(), QStringLiteral("error"));
    EXPECT_NE(toasts->property("waitingId").toInt(), 0);
    EXPECT_TRUE(item("toast.card")->isVisible());
    save(QStringLiteral("gallery_toast.png"));

    click("toast.close");
    EXPECT_EQ(toasts->property("kind").toString(), QStringLiteral("info"));
}

} // namespace
} // namespace vl::ui
