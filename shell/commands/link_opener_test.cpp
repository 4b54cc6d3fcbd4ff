#include "shell/commands/link_opener.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemLinkOpener, UsesThePlatformOpener) {
#if defined(Q_OS_MACOS)
    EXPECT_EQ(vl::shell::defaultOpenerProgram(), QStringLiteral("open"));
#else
    EXPECT_EQ(vl::shell::defaultOpenerProgram(), QStringLiteral("xdg-open"));
#endif
}

TEST(SystemLinkOpener, ReportsTheSystemErrorWhenTheOpenerCannotStart) {
    vl::shell::SystemLinkOpener opener(QStringLiteral("/nonexistent/velinora-no-such-opener"));
    const QString error = opener.open(QStringLiteral("https://example.com/"));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SystemLinkOpener, ReturnsAtOnceWhenTheOpenerStarts) {
    // `true` stands in for the browser opener: it starts, takes the address and exits.
    vl::shell::SystemLinkOpener opener(QStringLiteral("true"));
    EXPECT_TRUE(opener.open(QStringLiteral("https://example.com/a?b=1;rm -rf ~")).isNull());
}

} // namespace
