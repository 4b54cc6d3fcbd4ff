/*
 * Checks each rule that turns a measurement into bars, at and around its boundaries: the server's
 * score, packet loss, round-trip time and connect time.
 */
#include "room/quality/net_level.h"

#include "room/quality/quality_test_levels.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

using namespace test_levels;

TEST(NetLevel, FromTheServersScore) {
    const struct {
        ServerQuality quality;
        std::optional<NetLevel> level;
    } cases[] = {
        {ServerQuality::Excellent, G}, {ServerQuality::Good, M},       {ServerQuality::Poor, W},
        {ServerQuality::Lost, W},      {ServerQuality::Unknown, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(levelFromServer(c.quality), c.level) << int(c.quality);
}

// Integer products make the edges exact. 2 lost of 100 gives 200 ≤ 200, so G. 201 lost of 10'000
// gives 20'100 > 20'000, so M. 5 lost of 5 gives 500 > 40, so W.
TEST(NetLevel, FromPacketLossExactAtTheBoundaries) {
    const struct {
        quint64 lost;
        quint64 received;
        std::optional<NetLevel> level;
    } cases[] = {
        {0, 0, std::nullopt},  // no packets: no estimate
        {0, 1, G},
        {2, 98, G},            // exactly 2 %
        {3, 97, M},
        {201, 9'799, M},       // 2.01 %
        {8, 92, M},            // exactly 8 %
        {9, 91, W},
        {801, 9'199, W},       // 8.01 %
        {5, 0, W},             // everything lost
        {20, 980, G},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lossLevel(c.lost, c.received), c.level) << c.lost << " lost of " << c.lost + c.received;
}

// Both thresholds are strict: 250 ms and 1'500 ms already drop to two bars, while 249.9 and 1'499
// keep three.
TEST(NetLevel, FromRoundTripAndConnectTime) {
    const struct {
        double ms;
        NetLevel level;
    } roundTrips[] = {{0, G}, {249.9, G}, {250, M}, {599.9, M}, {600, W}, {3'000, W}};
    for (const auto& c : roundTrips) EXPECT_EQ(roundTripLevel(c.ms), c.level) << c.ms;

    const struct {
        qint64 ms;
        NetLevel level;
    } connects[] = {{0, G}, {1'499, G}, {1'500, M}, {3'999, M}, {4'000, W}, {20'000, W}};
    for (const auto& c : connects) EXPECT_EQ(connectTimeLevel(c.ms), c.level) << c.ms;
}

} // namespace
} // namespace vl::room
