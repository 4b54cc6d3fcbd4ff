/*
 * Tests label sanitising, and openAppWindow's create-once-then-focus flow, against a fake factory
 * that records every focus and create call. It also tests that a failed creation is only logged.
 */
#include "app/bridge/app_windows.h"

#include "app/bridge/testing/log_capture.h"
#include "common/testing/qt_printers.h"

#include <QSet>
#include <gtest/gtest.h>
#include <vector>

namespace vl::bridge {
namespace {

// Windows that exist only as labels.
class FakeWindows final : public WindowFactory {
public:
    // Records every focus attempt, including failed ones, so tests can see that focus is tried
    // before create.
    bool focus(const QString& label) override {
        focused.push_back(label);
        return open.contains(label);
    }
    QString create(const WindowSpec& spec) override {
        created.push_back(spec);
        // With error set, the label never joins open, so a later call would try to create the
        // window again.
        if (!error.isNull()) return error;
        open.insert(spec.label);
        return {};
    }
    QSet<QString> open;
    QStringList focused;
    std::vector<WindowSpec> created;
    QString error;
};

TEST(AppWindows, SafeLabel) {
    struct Case {
        QString label;
        QString safe;
    };
    const Case cases[] = {
        {"groups-a/b c", "groups-a-b-c"},
        {"groups-123", "groups-123"},
        {"Nhóm_1.x", "Nh-m-1-x"},
        {"", ""},
        {QString::fromUtf8("a😀"), "a--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(safeWindowLabel(c.label), c.safe);
    }
}

TEST(AppWindows, CreatesOnceThenFocuses) {
    FakeWindows windows;
    // The label holds a "/" and a space, which both become dashes; the path is passed on
    // unchanged, still percent-encoded.
    openAppWindow(windows, "/class/a%2Fb%20c/groups", "groups-a/b c", "Nhóm của môn — Velinora");
    ASSERT_EQ(windows.created.size(), 1u);
    const WindowSpec& spec = windows.created[0];
    EXPECT_EQ(spec.label, "groups-a-b-c");
    EXPECT_EQ(spec.path, "/class/a%2Fb%20c/groups");
    EXPECT_EQ(spec.title, "Nhóm của môn — Velinora");
    EXPECT_EQ(spec.size, QSize(1100, 760));
    EXPECT_EQ(spec.minimumSize, QSize(900, 600));

    openAppWindow(windows, "/class/a%2Fb%20c/groups", "groups-a/b c", "Nhóm của môn — Velinora");
    EXPECT_EQ(windows.created.size(), 1u) << "the open window is focused, not created again";
    // Both calls try focus first; only the first call, which finds nothing open, goes on to
    // create.
    EXPECT_EQ(windows.focused, QStringList({"groups-a-b-c", "groups-a-b-c"}));
}

TEST(AppWindows, CreationFailureIsOnlyLogged) {
    FakeWindows windows;
    windows.error = "no QML engine";
    testing::LogCapture log;
    openAppWindow(windows, "/class/x/groups", "groups-x", "t");
    ASSERT_EQ(log.lines().size(), 1);
    // noquote leaves the label and the error unquoted, and the debug stream puts the spaces
    // between the parts.
    EXPECT_EQ(log.lines()[0], "[shell] không mở được cửa sổ groups-x no QML engine");
}

} // namespace
} // namespace vl::bridge
