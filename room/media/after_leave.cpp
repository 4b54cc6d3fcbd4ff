/*
 * Maps how the media room was left to the live room's next step, and gives each step a name for
 * the log.
 */
#include "room/media/after_leave.h"

namespace vl::room {

AfterLeave afterLeave(LeaveReason reason, bool leaveTempInFlight) {
    // Client leaves and a running leave-for-now return Ignore before any other reason is looked
    // at.
    if (reason == LeaveReason::Client || leaveTempInFlight) return AfterLeave::Ignore;
    switch (reason) {
    case LeaveReason::RoomDeleted: return AfterLeave::Ended;
    case LeaveReason::Duplicate: return AfterLeave::Switched;
    default: return AfterLeave::Rejoin;
    }
}

const char* afterLeaveName(AfterLeave decision) {
    switch (decision) {
    case AfterLeave::Ended: return "ended";
    case AfterLeave::Switched: return "switched";
    case AfterLeave::Rejoin: return "rejoin";
    case AfterLeave::Ignore: return "ignore";
    }
    return "?";
}

} // namespace vl::room
