/*
 * Checks Navigator's static route-to-screen mapping: the gallery route resolves only in developer
 * mode, and unknown routes fall to the placeholder. Then checks that navigating twice to the same
 * path emits changed only once.
 */
#include "app/navigator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using vl::Navigator;

TEST(Navigator, ScreenForPath) {
    struct Case { const char* path; bool dev; const char* screen; };
    const Case cases[] = {
        {"", true, "boot"},
        {"/dev/ui", true, "gallery"},
        {"/dev/ui", false, "placeholder"}, // the gallery is a developer route only
        {"/dang-nhap", true, "placeholder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Navigator::screenFor(QString::fromUtf8(c.path), c.dev), QString::fromUtf8(c.screen)) << c.path;
}

TEST(Navigator, NavigateNotifiesOnlyOnChange) {
    Navigator nav(true);
    QSignalSpy spy(&nav, &Navigator::changed);
    nav.navigate(QStringLiteral("/dev/ui"));
    nav.navigate(QStringLiteral("/dev/ui"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(nav.screen(), QStringLiteral("gallery"));
    // A null path resolves to the boot screen, like the empty path in the table.
    nav.navigate(QString());
    EXPECT_EQ(nav.screen(), QStringLiteral("boot"));
}
