/*
 * Checks the window content address in both modes and that the process-wide mode keeps its flag
 * and port together.
 */
#include "shell/startup/local_origin.h"

#include <gtest/gtest.h>

using vl::shell::LocalOrigin;
using vl::shell::windowContentUrl;

namespace {
const QString kOwn = QStringLiteral("velinora-app");
}

TEST(LocalOrigin, WindowContentFollowsTheMode) {
    EXPECT_EQ(windowContentUrl({true, 47871}, kOwn, QStringLiteral("index.html")).toString(),
              QStringLiteral("http://localhost:47871/"));
    // With the mode off, the port is ignored and the page name becomes the path.
    EXPECT_EQ(windowContentUrl({false, 47871}, kOwn, QStringLiteral("index.html")).toString(),
              QStringLiteral("velinora-app://localhost/index.html"));
}

TEST(LocalOrigin, ProcessWideModeKeepsFlagAndPort) {
    vl::shell::setProcessLocalOrigin({true, 47899});
    EXPECT_TRUE(vl::shell::processLocalOrigin().on);
    EXPECT_EQ(vl::shell::processLocalOrigin().port, 47899);
    // Turning the flag off must not disturb the port stored beside it.
    vl::shell::setProcessLocalOrigin({false, 47821});
    EXPECT_FALSE(vl::shell::processLocalOrigin().on);
    EXPECT_EQ(vl::shell::processLocalOrigin().port, 47821);
}
