/*
 * Checks that each client connection state maps to the expected room state, both reconnection
 * kinds included.
 */
#include "room/media/room_state.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(RoomState, FollowsTheClientsConnectionState) {
    const struct {
        ConnectionState client;
        RoomState room;
    } cases[] = {
        {ConnectionState::Connecting, RoomState::Connecting},
        {ConnectionState::Connected, RoomState::Connected},
        {ConnectionState::Reconnecting, RoomState::Reconnecting},
        {ConnectionState::SignalReconnecting, RoomState::Reconnecting},
        {ConnectionState::Disconnected, RoomState::Disconnected},
    };
    // Idle and Failed never come from the client; only the five client states are listed.
    for (const auto& c : cases) EXPECT_EQ(roomStateFrom(c.client), c.room) << roomStateName(c.room);
}

} // namespace
} // namespace vl::room
