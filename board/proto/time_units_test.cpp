/*
 * Checks the timestamp conversions at the edges of the Timestamp range and for negative times,
 * plus the clamps used for unsigned millisecond fields.
 */
#include "board/proto/time_units.h"

#include <gtest/gtest.h>

namespace vl::board::proto {
namespace {

// Sets fields without validation so that out-of-range seconds and nanos can reach the rejection
// paths in timestampToMs.
google::protobuf::Timestamp stamp(std::int64_t seconds, std::int32_t nanos) {
    google::protobuf::Timestamp ts;
    ts.set_seconds(seconds);
    ts.set_nanos(nanos);
    return ts;
}

TEST(TimeUnits, TimestampToMilliseconds) {
    struct Case { std::int64_t seconds; std::int32_t nanos; std::optional<qint64> ms; };
    const Case cases[] = {
        {0, 0, 0},
        {1700000000, 123456789, 1700000000123},
        {-1, 999999999, -1},  // 1969-12-31T23:59:59.999999999Z
        {253402300799, 999999999, 253402300799999},
        {253402300800, 0, std::nullopt},    // year 10000
        {-62135596801, 0, std::nullopt},    // before year 1
        {5, -1, std::nullopt},
        {5, 1000000000, std::nullopt},
    };
    // Streaming seconds.nanos identifies which case failed.
    for (const Case& c : cases) EXPECT_EQ(timestampToMs(stamp(c.seconds, c.nanos)), c.ms) << c.seconds << "." << c.nanos;
}

TEST(TimeUnits, MillisecondsToTimestampRoundTrips) {
    // -1001 exercises the borrow in timestampFromMs (seconds -2, nanos 999000000). 999 stays
    // inside second 0. Each case must keep nanos non-negative and convert back unchanged.
    for (qint64 ms : {qint64(0), qint64(1700000000123), qint64(-1), qint64(-1001), qint64(999)}) {
        const auto ts = timestampFromMs(ms);
        EXPECT_GE(ts.nanos(), 0);
        EXPECT_EQ(timestampToMs(ts), ms);
    }
    // -1 ms must become one second back plus 999 ms, not second 0 with negative nanos.
    const auto neg = timestampFromMs(-1);
    EXPECT_EQ(neg.seconds(), -1);
    EXPECT_EQ(neg.nanos(), 999000000);
}

TEST(TimeUnits, ClampsForUnsignedFields) {
    EXPECT_EQ(clampToUint32(-5), 0u);
    EXPECT_EQ(clampToUint32(60000), 60000u);
    EXPECT_EQ(clampToUint32(4294967295LL), 4294967295u);
    EXPECT_EQ(clampToUint32(4294967296LL), 4294967295u);
    EXPECT_EQ(clampToUint64(-1), 0u);
    EXPECT_EQ(clampToUint64(1700000000123), 1700000000123u);
}

} // namespace
} // namespace vl::board::proto
