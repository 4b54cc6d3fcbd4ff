/*
 * Pins each listed code to its reaction and its finality, so moving a code to another arm of
 * closeReaction fails here. Every row also checks that isFinalCloseCode agrees with closeReaction.
 */
#include "board/proto/close_codes.h"

#include <gtest/gtest.h>

namespace vl::board::proto {
namespace {

TEST(CloseCodes, ReactionAndFinality) {
    struct Case { int code; CloseReaction reaction; bool final; };
    // 4405 lies between listed codes but is not in the switch, and 0 and -1 are not close codes at
    // all; each takes the default arm and reconnects.
    const Case cases[] = {
        {1000, CloseReaction::Reconnect, false},  // from the server: a connection loss
        {1001, CloseReaction::Reconnect, false},
        {1002, CloseReaction::StopAndReport, true},
        {1006, CloseReaction::Reconnect, false},
        {1008, CloseReaction::Reconnect, false},
        {1013, CloseReaction::Reconnect, false},
        {4000, CloseReaction::Reconnect, false},
        {4401, CloseReaction::StopAndReport, true},
        {4403, CloseReaction::StopAndReport, true},
        {4404, CloseReaction::StopAndReport, true},
        {4405, CloseReaction::Reconnect, false},
        {4410, CloseReaction::StopQuietly, true},
        {4411, CloseReaction::StopQuietly, true},
        {4412, CloseReaction::StopQuietly, true},
        {0, CloseReaction::Reconnect, false},
        {-1, CloseReaction::Reconnect, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closeReaction(c.code), c.reaction) << c.code;
        EXPECT_EQ(isFinalCloseCode(c.code), c.final) << c.code;
    }
}

} // namespace
} // namespace vl::board::proto
