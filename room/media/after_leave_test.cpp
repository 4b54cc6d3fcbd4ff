/*
 * Checks the leave decision two ways: each media client disconnect reason through leaveReasonFrom
 * into afterLeave, and afterLeave's whole table of leave reasons against the leave-for-now flag.
 */
#include "room/media/after_leave.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

// From the media client's reason through the leave kind to the live room's decision.
TEST(AfterLeave, EveryDisconnectReasonEndsInOneDecision) {
    // Only RoomDeleted ends the class and only DuplicateIdentity switches; ClientInitiated is
    // ignored, and every other reason, mapped to Removed or Other, asks to rejoin.
    const struct {
        DisconnectReason reason;
        LeaveReason leave;
        AfterLeave decision;
    } cases[] = {
        {DisconnectReason::ClientInitiated, LeaveReason::Client, AfterLeave::Ignore},
        {DisconnectReason::DuplicateIdentity, LeaveReason::Duplicate, AfterLeave::Switched},
        {DisconnectReason::ParticipantRemoved, LeaveReason::Removed, AfterLeave::Rejoin},
        {DisconnectReason::RoomDeleted, LeaveReason::RoomDeleted, AfterLeave::Ended},
        {DisconnectReason::Unknown, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::ServerShutdown, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::StateMismatch, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::JoinFailure, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::Migration, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::SignalClose, LeaveReason::Other, AfterLeave::Rejoin},
        {DisconnectReason::RoomClosed, LeaveReason::Other, AfterLeave::Rejoin},
    };
    for (const auto& c : cases) {
        // Tags each failure with the row's reason as an integer.
        SCOPED_TRACE(int(c.reason));
        EXPECT_EQ(leaveReasonFrom(c.reason), c.leave);
        // False for the leave-for-now flag, so the decision rests on the reason alone.
        EXPECT_EQ(afterLeave(leaveReasonFrom(c.reason), false), c.decision);
    }
}

// Every leave reason appears twice, once without and once with a leave-for-now request running.
TEST(AfterLeave, DecisionTable) {
    const struct {
        LeaveReason reason;
        bool leaveTempInFlight;
        AfterLeave decision;
    } cases[] = {
        {LeaveReason::Client, false, AfterLeave::Ignore},
        {LeaveReason::Duplicate, false, AfterLeave::Switched},
        {LeaveReason::Removed, false, AfterLeave::Rejoin},
        {LeaveReason::RoomDeleted, false, AfterLeave::Ended},
        {LeaveReason::Lost, false, AfterLeave::Rejoin},
        {LeaveReason::Other, false, AfterLeave::Rejoin},
        // While the teacher's own temporary leave runs, nothing the server does starts anything.
        {LeaveReason::Client, true, AfterLeave::Ignore},
        {LeaveReason::Duplicate, true, AfterLeave::Ignore},
        {LeaveReason::Removed, true, AfterLeave::Ignore},
        {LeaveReason::RoomDeleted, true, AfterLeave::Ignore},
        {LeaveReason::Lost, true, AfterLeave::Ignore},
        {LeaveReason::Other, true, AfterLeave::Ignore},
    };
    // The message names the reason and marks the rows where leave-for-now runs.
    for (const auto& c : cases)
        EXPECT_EQ(afterLeave(c.reason, c.leaveTempInFlight), c.decision)
            << leaveReasonName(c.reason) << (c.leaveTempInFlight ? " during leave-for-now" : "");
}

} // namespace
} // namespace vl::room
