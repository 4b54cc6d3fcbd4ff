#pragma once
// What a control notice means for the teacher room: which queries to re-read (paced or at once)
// and which parts of the room receive the notice itself. Pure: the room's router applies the plan.
#include "rt/read_queue.h"
#include "rt/rt_message.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::rt {

// What the room knows when a notice arrives.
struct RoomView {
    bool rosterLoaded = false;     // the class list has loaded at least once
    bool groupsViewOpen = false;
    bool groupsEnded = false;      // the group activity has ended
    bool worksGridOn = false;
    std::optional<qint64> groupsVersion{}; // the groups version the groups store holds
    QString shownQuickCheckId{};   // the quick check currently shown, if any
    QString viewerId{};
};

// Parts of the room a notice is handed to (besides re-reads).
enum class RoomRoute {
    ClassChat,          // the class chat store (its own cursor, pull and hide handling)
    GroupChat,          // the chat store of the notice's `group_id`
    AllGroupChats,      // every group's chat store
    ScreenShare,        // the share event for screen sharing
    ReactionFeed,       // a known emoji for the reaction feed
    ClassEnded,         // end of class
    DeviceSuperseded,   // the switched notice, with `device_label`
    QuickCheckCounts,   // update counts, total and answered of the shown quick check in place
    QuizAnnouncement,   // announce that another person started or ended the quiz
    QuizProgress,       // bump the counter that makes the quiz panel re-read its grid
    SpeakingMark,       // update who speaks in a group
    ClearSpeakingMarks,
    BroadcastPosted,    // bump the broadcast counter
};

struct RoomNoticePlan {
    std::vector<ReadRequest> reads;
    std::vector<RoomRoute> routes;
    // The groups version now held, when the notice moved it.
    std::optional<qint64> groupsVersion;
};

// The teacher room's dispatch table (activity notices first, then the table).
RoomNoticePlan planRoomNotice(const RtMessage& message, const RoomView& view);

// The activities store's shortcut: empty plan when `message` is not an activity notice.
std::optional<RoomNoticePlan> planActivityNotice(const RtMessage& message, const RoomView& view);

// The groups store's handling of `groups.changed` and the group notices.
std::optional<RoomNoticePlan> planGroupsNotice(const RtMessage& message, const RoomView& view);

// True when a groups version read elsewhere (the session's `groupsVersion`, by the safety poll or
// after a reconnection) is ahead of the one held: the groups store must re-read.
bool groupsBehind(std::optional<qint64> held, qint64 seen);

// The full re-read after a reconnection: every query at once, plus clearing the speaking marks.
RoomNoticePlan resyncPlan();

// While the control channel is down the room re-reads only the session and its board.
std::vector<ReadRequest> offlinePollReads();

// The six reaction emoji, in their canonical forms.
bool isKnownReaction(const QString& emoji);

} // namespace vl::rt
