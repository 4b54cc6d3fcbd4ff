/*
 * Maps the media client's disconnect reasons onto the live room's leave kinds, and names each kind
 * for logs.
 */
#include "room/media/leave_reason.h"

namespace vl::room {

LeaveReason leaveReasonFrom(DisconnectReason reason) {
    switch (reason) {
    case DisconnectReason::ClientInitiated: return LeaveReason::Client;
    case DisconnectReason::DuplicateIdentity: return LeaveReason::Duplicate;
    case DisconnectReason::ParticipantRemoved: return LeaveReason::Removed;
    case DisconnectReason::RoomDeleted: return LeaveReason::RoomDeleted;
    // Every unlisted reason, such as JoinFailure or ServerShutdown, becomes Other; this mapping
    // never yields Lost.
    default: return LeaveReason::Other;
    }
}

const char* leaveReasonName(LeaveReason reason) {
    switch (reason) {
    case LeaveReason::Client: return "client";
    case LeaveReason::Duplicate: return "duplicate";
    case LeaveReason::Removed: return "removed";
    case LeaveReason::RoomDeleted: return "roomDeleted";
    case LeaveReason::Lost: return "lost";
    case LeaveReason::Other: return "other";
    }
    // Reached only for a value outside the enum's named members.
    return "?";
}

} // namespace vl::room
