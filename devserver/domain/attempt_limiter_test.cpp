#include "devserver/domain/attempt_limiter.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

constexpr qint64 kWindow = 15 * 60'000;

TEST(AttemptLimiter, BlocksAtTheLimitUntilTheOldestFailureLeavesTheWindow) {
    AttemptLimiter limiter(3, kWindow);
    limiter.recordFailure("k", 1000);
    limiter.recordFailure("k", 2000);
    EXPECT_EQ(limiter.waitMs("k", 2000), std::nullopt);
    limiter.recordFailure("k", 5000);
    EXPECT_EQ(limiter.waitMs("k", 5000), 1000 + kWindow - 5000);
    EXPECT_EQ(limiter.waitMs("k", 1000 + kWindow - 1), 1);
    // The first failure has left the window: one more try is allowed, and failing it blocks again.
    EXPECT_EQ(limiter.waitMs("k", 1000 + kWindow), std::nullopt);
    limiter.recordFailure("k", 1000 + kWindow);
    EXPECT_EQ(limiter.waitMs("k", 1000 + kWindow), 2000 + kWindow - (1000 + kWindow));
}

TEST(AttemptLimiter, KeysAreIndependentAndClearForgets) {
    AttemptLimiter limiter(2, kWindow);
    limiter.recordFailure("a", 0);
    limiter.recordFailure("a", 0);
    EXPECT_TRUE(limiter.waitMs("a", 0));
    EXPECT_FALSE(limiter.waitMs("b", 0));
    limiter.clear("a");
    EXPECT_FALSE(limiter.waitMs("a", 0));
}

TEST(AttemptLimiter, OldFailuresDoNotAddUp) {
    AttemptLimiter limiter(2, kWindow);
    limiter.recordFailure("k", 0);
    limiter.recordFailure("k", kWindow);  // the first one has just left the window
    EXPECT_FALSE(limiter.waitMs("k", kWindow));
}

} // namespace
} // namespace vl::dev
