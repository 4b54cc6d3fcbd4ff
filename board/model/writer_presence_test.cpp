/*
 * Drives WriterPresence with fake time, once the way its owner does with a single re-armed timer
 * and once by direct calls. Checks the start and stop notifications and the earliest expiry.
 */
#include "board/model/writer_presence.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

namespace vl::board {
namespace {

// Drives the presence the way its owner does: one timer for the earliest expiry.
TEST(WriterPresence, StartsAndStopsWithOneTimer)
{
    vl::testing::FakeTime time;
    WriterPresence presence;
    int notifications = 0;
    auto timer = time.create();
    // Re-arms the one timer after every event with the delay to the earliest expiry, or stops it
    // when nobody writes.
    const auto arm = [&] {
        if (const auto next = presence.nextExpiryMs())
            timer->start(*next - time.clock().monotonicMs());
        else
            timer->stop();
    };
    timer->setCallback([&] {
        if (presence.expire(time.clock().monotonicMs()))
            ++notifications;
        arm();
    });
    const auto frame = [&](const char* uid) {
        if (presence.frame(QString::fromLatin1(uid), time.clock().monotonicMs()))
            ++notifications;
        arm();
    };

    frame("ann");
    EXPECT_EQ(notifications, 1);
    // ann is already in the map, so each frame only refreshes her timestamp and frame() returns
    // false.
    for (int i = 0; i < 50; ++i) { // 60 frames a second for a while: no further notifications
        time.advance(16);
        frame("ann");
    }
    EXPECT_EQ(notifications, 1);
    // bob joins 800 ms in, the same moment as ann's last frame, so both expire at 2,800 ms.
    frame("bob");
    EXPECT_EQ(presence.writing(), (QStringList{QStringLiteral("ann"), QStringLiteral("bob")}));
    EXPECT_EQ(notifications, 2);

    time.advance(WRITING_TTL_MS - 1);
    EXPECT_EQ(presence.writing().size(), 2);
    time.advance(1);
    EXPECT_TRUE(presence.writing().isEmpty());
    EXPECT_EQ(notifications, 3) << "both stopped at the same moment: one change";
    // After the expiry, arm() found nobody writing and stopped the timer.
    EXPECT_EQ(time.activeTimers(), 0);
}

TEST(WriterPresence, ExpiresEachWriterAfterHisLastFrame)
{
    WriterPresence presence;
    presence.frame(QStringLiteral("a"), 0);
    presence.frame(QStringLiteral("b"), 500);
    // The earliest expiry is a's: 0 + 2000.
    EXPECT_EQ(presence.nextExpiryMs(), 2000);
    EXPECT_FALSE(presence.expire(1999));
    EXPECT_TRUE(presence.expire(2000));
    EXPECT_EQ(presence.writing(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(presence.nextExpiryMs(), 2500);
    EXPECT_TRUE(presence.expire(2500));
    EXPECT_FALSE(presence.nextExpiryMs());
}

} // namespace
} // namespace vl::board
