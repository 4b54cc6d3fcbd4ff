#pragma once
// What the live room does after the media room was left.
#include "room/media/leave_reason.h"

namespace vl::room {

enum class AfterLeave {
    Ended,    // the room is gone
    Switched, // this account's place in the room went to another device
    Rejoin,   // ask the school for a new token; it decides whether this device may come back
    Ignore,
};

// `leaveTempInFlight`: the teacher's own "leave for now" request is still running. The server
// removes the participant before that request returns, and asking for a token then would open an
// attendance that never connects.
AfterLeave afterLeave(LeaveReason reason, bool leaveTempInFlight);

const char* afterLeaveName(AfterLeave decision);

} // namespace vl::room
