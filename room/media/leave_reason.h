#pragma once
// Every way of leaving the media room, in the few kinds the live room tells apart.
#include "room/media/media_room.h"

namespace vl::room {

enum class LeaveReason {
    Client,      // this application disconnected
    Duplicate,   // the same identity joined elsewhere
    Removed,     // the server removed the participant
    RoomDeleted, // the room was closed
    Lost,        // stuck in reconnection too long (decided here, not by the server)
    Other,       // every other reason, a failed connect and an unspecified reason included
};

LeaveReason leaveReasonFrom(DisconnectReason reason);

const char* leaveReasonName(LeaveReason reason);

} // namespace vl::room
