/*
 * Tests the title rule over languages and screen titles. Also tests that the controller writes
 * only when the window shows something else.
 */
#include "app/frame/window_title.h"
#include "app/frame/window_title_controller.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

TEST(WindowTitle, Rule) {
    struct Case { const char* language; const char* screen; const char* title; };
    // The language prefix decides the base: case is ignored, and any language not starting with
    // "en" falls back to the default base.
    const Case cases[] = {
        {"vi", "", "Lớp học — Velinora"},
        {"", "", "Lớp học — Velinora"},
        {"en", "", "Classroom — Velinora"},
        {"en-GB", "", "Classroom — Velinora"},
        {"EN", "", "Classroom — Velinora"},
        {"fr", "", "Lớp học — Velinora"},
        {"vi", "Xem lại buổi học", "Xem lại buổi học — Lớp học — Velinora"},
        {"en-US", "Review class", "Review class — Classroom — Velinora"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowTitle(QString::fromUtf8(c.language), QString::fromUtf8(c.screen)), QString::fromUtf8(c.title))
            << c.language << " / " << c.screen;
}

TEST(WindowTitle, WritesOnlyWhenTheTitleDiffers) {
    QString shown = QStringLiteral("Velinora — Lớp học");
    QStringList writes;
    // The write callback also updates shown, so each later read sees what was written.
    WindowTitle title([&] { return shown; }, [&](const QString& t) { writes.append(t); shown = t; });

    EXPECT_EQ(title.title(), QStringLiteral("Velinora — Lớp học"));
    title.setScreenTitle(QStringLiteral("Không có trang này"));
    // A screen title set before start() writes nothing; the constructor's update found the start
    // title already shown.
    EXPECT_TRUE(writes.isEmpty()) << "before the frame starts the start title stays";

    title.start();
    EXPECT_EQ(writes, QStringList{QStringLiteral("Không có trang này — Lớp học — Velinora")});
    title.setLanguage(QStringLiteral("en-GB"));
    EXPECT_EQ(shown, QStringLiteral("Không có trang này — Classroom — Velinora"));
    title.setScreenTitle(QString());
    EXPECT_EQ(shown, QStringLiteral("Classroom — Velinora"));
    // Three writes: one at start, one for the language change, one for clearing the screen title.
    EXPECT_EQ(writes.size(), 3);

    // Someone else set the same text already: nothing is rewritten.
    shown = QStringLiteral("Lớp học — Velinora");
    // shown already equals the new title, so update skips the write while title_ still follows.
    title.setLanguage(QStringLiteral("vi"));
    EXPECT_EQ(writes.size(), 3);
    EXPECT_EQ(title.title(), QStringLiteral("Lớp học — Velinora"));
}
