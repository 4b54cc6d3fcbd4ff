#pragma once
// The state of the live room's media connection.
#include "room/media/media_room.h"

namespace vl::room {

enum class RoomState {
    Idle,         // no connection given
    Connecting,
    Connected,
    Reconnecting, // the media client's own media or signal reconnection
    Disconnected,
    Failed,       // the connect attempt for this token was rejected
};

// The room state shown for the media client's connection state.
RoomState roomStateFrom(ConnectionState state);

const char* roomStateName(RoomState state);

} // namespace vl::room
