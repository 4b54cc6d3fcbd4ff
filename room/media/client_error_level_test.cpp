/*
 * Checks the level over a table: no leave, both edges of the grace window, an unrelated message
 * and other letter case.
 */
#include "room/media/client_error_level.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(ClientErrorLevel, AClosedDataChannelIsExpectedOnlyWhileLeaving) {
    const QString closed = QStringLiteral("publisher data channel _reliable closed unexpectedly");
    // Times are in milliseconds, and the rows at 59'999 and 60'000 pin the exclusive end of the
    // grace after a leave started at 50'000.
    const struct {
        const char* what;
        QString message;
        std::optional<qint64> leaveStarted;
        qint64 now;
        ClientErrorLevel level;
    } cases[] = {
        {"no leave", closed, std::nullopt, 50'000, ClientErrorLevel::Error},
        {"right after the leave", closed, 50'000, 50'000, ClientErrorLevel::Debug},
        {"9.999 s after", closed, 50'000, 59'999, ClientErrorLevel::Debug},
        {"10 s after", closed, 50'000, 60'000, ClientErrorLevel::Error},
        {"another error while leaving", "could not publish track", 50'000, 51'000, ClientErrorLevel::Error},
        {"other letter case", "Publisher Data Channel closed unexpectedly", 50'000, 51'000, ClientErrorLevel::Debug},
    };
    // Each row's label is streamed into the failure message, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(clientErrorLevel(c.message, c.leaveStarted, c.now), c.level) << c.what;
}

} // namespace
} // namespace vl::room
