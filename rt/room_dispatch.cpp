/*
 * Turns one control-channel notice into a plan of re-reads and UI routes, using what the room
 * currently shows. planRoomNotice tries the activity and group handlers first; each returns
 * nothing for types outside its family. The remaining types are matched one by one, and an unknown
 * type gives an empty plan. resyncPlan and offlinePollReads give fixed plans that read at once.
 */
#include "rt/room_dispatch.h"

#include "rt/room_operations.h"
#include "rt/session_parts.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace vl::rt {
namespace {

ReadRequest soon(const char* operation) {
    return {QString::fromLatin1(operation), ReadTiming::Soon};
}

ReadRequest now(const char* operation) {
    return {QString::fromLatin1(operation), ReadTiming::Now};
}

// A missing field and a non-string field both read as empty, so callers treat them alike.
QString text(const RtMessage& m, const char* field) {
    const QJsonValue v = m.body.value(QLatin1String(field));
    return v.isString() ? v.toString() : QString();
}

// JSON numbers arrive as doubles; 7.0 gives 7, while 3.5, infinity or a string give nothing.
std::optional<qint64> integer(const RtMessage& m, const char* field) {
    const QJsonValue v = m.body.value(QLatin1String(field));
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
    return qint64(d);
}

// The session and/or its board, as `parts` asks.
void addPartsReads(RoomNoticePlan& plan, const RtMessage& m) {
    const SessionReads reads = rtReadsOf(m.body.value(QLatin1String("parts")));
    if (reads.session) plan.reads.push_back(soon(op::kSession));
    if (reads.board) plan.reads.push_back(soon(op::kSessionBoard));
}

// Matches the message type against any of the listed names.
bool is(const RtMessage& m, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (m.type == QLatin1String(t)) return true;
    return false;
}

} // namespace

// Only these exact strings pass; the heart must include the U+FE0F variation selector to match.
bool isKnownReaction(const QString& emoji) {
    static const QSet<QString> known = {
        QStringLiteral("\U0001F44D"),       // thumbs up
        QStringLiteral("\U0001F44F"),       // clapping hands
        QStringLiteral("\u2764\uFE0F"),     // red heart
        QStringLiteral("\U0001F604"),       // grinning face with smiling eyes
        QStringLiteral("\U0001F62E"),       // face with open mouth
        QStringLiteral("\U0001F914"),       // thinking face
    };
    return known.contains(emoji);
}

// Nothing held counts as behind; held 5 and seen 5 is not behind, seen 6 is.
bool groupsBehind(std::optional<qint64> held, qint64 seen) {
    return !held || seen > *held;
}

std::optional<RoomNoticePlan> planActivityNotice(const RtMessage& m, const RoomView& view) {
    RoomNoticePlan plan;
    if (m.type == QLatin1String("activity.quickcheck.changed")) {
        const bool hasTotal = m.body.contains(QLatin1String("total"));
        // The copy meant for students carries `shared` and no total.
        if (m.body.value(QLatin1String("shared")).toBool() && !hasTotal) return plan;
        const QString id = text(m, "quick_check_id");
        // Live counts need both a `counts` array and a whole-number `total`.
        const bool counts = m.body.value(QLatin1String("counts")).isArray() && integer(m, "total").has_value();
        // Counts update the view in place only for the open quick check on screen; any other case
        // re-reads the activities.
        if (counts && text(m, "state") == QLatin1String("OPEN") && !id.isEmpty() && id == view.shownQuickCheckId) {
            plan.routes.push_back(RoomRoute::QuickCheckCounts);
        } else {
            plan.reads.push_back(soon(op::kRoomActivities));
        }
        return plan;
    }
    if (is(m, {"activity.timer.changed", "activity.pick.changed", "activity.plan.changed", "class.reactions.changed",
               "activity.star.changed", "activity.star.visibility.changed"})) {
        plan.reads.push_back(soon(op::kRoomActivities));
        return plan;
    }
    if (m.type == QLatin1String("activity.quiz.changed")) {
        plan.reads.push_back(soon(op::kRoomActivities));
        const QString actor = text(m, "actor_id");
        // Announced only for another user's change that carries a state; the viewer's own action
        // is not announced.
        if (!actor.isEmpty() && actor != view.viewerId && !text(m, "state").isEmpty())
            plan.routes.push_back(RoomRoute::QuizAnnouncement);
        return plan;
    }
    if (m.type == QLatin1String("activity.quiz.progress")) {
        plan.routes.push_back(RoomRoute::QuizProgress);
        return plan;
    }
    // Not an activity notice; planRoomNotice tries the next family.
    return std::nullopt;
}

std::optional<RoomNoticePlan> planGroupsNotice(const RtMessage& m, const RoomView& view) {
    RoomNoticePlan plan;
    if (m.type == QLatin1String("groups.changed")) {
        const std::optional<qint64> version = integer(m, "groups_version");
        // A notice without a usable version always reads; with one, only if it is newer than the
        // version held.
        if (!version || groupsBehind(view.groupsVersion, *version)) {
            plan.reads.push_back(now(op::kGroupActivity));
            // The new version is recorded only when the notice carried one.
            if (version) plan.groupsVersion = version;
        }
        const QString status = text(m, "status");
        // Applied even when the version is not newer, so ending groups always clears speaking
        // marks.
        if (!status.isEmpty() && status != QLatin1String("RUNNING")) plan.routes.push_back(RoomRoute::ClearSpeakingMarks);
        return plan;
    }
    if (m.type == QLatin1String("group.speaking.changed")) {
        // Both a speaker and a boolean `speaking` are required; otherwise the notice does nothing.
        if (!text(m, "speaker_id").isEmpty() && m.body.value(QLatin1String("speaking")).isBool())
            plan.routes.push_back(RoomRoute::SpeakingMark);
        return plan;
    }
    if (is(m, {"group.task.changed", "group.mic.changed", "group.submitted", "group.hands.changed",
               "group.present.changed", "group.visit.changed", "group.broadcast.changed"})) {
        plan.reads.push_back(soon(op::kGroupActivity));
        return plan;
    }
    if (m.type == QLatin1String("group.broadcast.posted")) {
        plan.routes.push_back(RoomRoute::BroadcastPosted);
        return plan;
    }
    return std::nullopt;
}

RoomNoticePlan planRoomNotice(const RtMessage& m, const RoomView& view) {
    // Activity and group types are planned first; the matches below see only other types.
    if (auto activity = planActivityNotice(m, view)) return *activity;
    if (auto groups = planGroupsNotice(m, view)) return *groups;

    RoomNoticePlan plan;
    auto& reads = plan.reads;
    if (m.type == QLatin1String("lobby.changed")) {
        reads.push_back(soon(op::kLobby));
        // Until the roster is loaded, the session is re-read too.
        if (!view.rosterLoaded) reads.push_back(soon(op::kSession));
    } else if (m.type == QLatin1String("roster.changed")) {
        // Group activity is re-read only while the groups view is open and groups have not ended.
        if (view.groupsViewOpen && !view.groupsEnded) reads.push_back(soon(op::kGroupActivity));
        reads.push_back(soon(op::kRoster));
        if (view.worksGridOn) reads.push_back(soon(op::kWorkspaces));
        if (!view.rosterLoaded) reads.push_back(soon(op::kSession));
        reads.push_back(soon(op::kFocusStatus));
        reads.push_back(soon(op::kRemovedStudents));
    } else if (m.type == QLatin1String("focus.changed")) {
        addPartsReads(plan, m);
        reads.push_back(now(op::kFocusStatus));
    } else if (m.type == QLatin1String("focus.status.changed")) {
        reads.push_back(now(op::kFocusStatus));
    } else if (m.type == QLatin1String("session.changed")) {
        addPartsReads(plan, m);
    } else if (m.type == QLatin1String("session.settings.changed")) {
        reads.push_back(soon(op::kSession));
        reads.push_back(soon(op::kSessionBoard));
    } else if (m.type == QLatin1String("hands.changed")) {
        reads.push_back(soon(op::kRaisedHands));
    } else if (m.type == QLatin1String("speak.changed")) {
        // A speaking turn opens a microphone override that only the student's device is told about.
        reads.push_back(soon(op::kRaisedHands));
        reads.push_back(soon(op::kSession));
        // The roster is read at once so the override shows without the spread.
        reads.push_back(now(op::kRoster));
    } else if (m.type == QLatin1String("stage.changed")) {
        addPartsReads(plan, m);
        reads.push_back(soon(op::kRaisedHands));
    } else if (m.type == QLatin1String("hand.pins.changed")) {
        reads.push_back(soon(op::kSession));
        reads.push_back(soon(op::kRaisedHands));
    } else if (m.type == QLatin1String("class.board_ui.changed")) {
        reads.push_back(now(op::kRoomEntry));
    } else if (m.type == QLatin1String("spotlight.changed")) {
        reads.push_back(soon(op::kSession));
    } else if (is(m, {"mic.policy.changed", "mic.override.changed"})) {
        reads.push_back(soon(op::kSession));
        reads.push_back(soon(op::kRoster));
    } else if (is(m, {"room.lock.changed", "host.changed"})) {
        reads.push_back(soon(op::kSession));
    } else if (is(m, {"chat.posted", "chat.message"})) {
        // A `group_id` routes the message to that group's chat instead of the class chat.
        plan.routes.push_back(text(m, "group_id").isEmpty() ? RoomRoute::ClassChat : RoomRoute::GroupChat);
    } else if (is(m, {"chat.hidden", "chat.edited", "chat.recalled"})) {
        // Changes to existing messages go to the class chat and to every group chat.
        plan.routes.push_back(RoomRoute::ClassChat);
        plan.routes.push_back(RoomRoute::AllGroupChats);
    } else if (m.type == QLatin1String("chat.direct.activity")) {
        // The class chat store's part: staff stores re-read the activity rows.
        reads.push_back(soon(op::kDirectChatActivity));
    } else if (m.type == QLatin1String("chat.settings.changed")) {
        // The class chat store re-reads the muted list; the session carries the chat switches.
        reads.push_back(soon(op::kChatMutedStudents));
        reads.push_back(soon(op::kSession));
    } else if (m.type == QLatin1String("screenshare.changed")) {
        plan.routes.push_back(RoomRoute::ScreenShare);
        reads.push_back(soon(op::kSession));
    } else if (m.type == QLatin1String("reaction")) {
        // Unknown emoji are dropped without a route.
        if (isKnownReaction(text(m, "emoji"))) plan.routes.push_back(RoomRoute::ReactionFeed);
    } else if (m.type == QLatin1String("session.ended")) {
        plan.routes.push_back(RoomRoute::ClassEnded);
    } else if (m.type == QLatin1String("device.superseded")) {
        plan.routes.push_back(RoomRoute::DeviceSuperseded);
    }
    return plan;
}

// Re-reads every listed operation at once and clears speaking marks, since notices may have been
// missed.
RoomNoticePlan resyncPlan() {
    RoomNoticePlan plan;
    for (const char* operation : {op::kSession, op::kLobby, op::kRoster, op::kRaisedHands, op::kFocusStatus,
                                  op::kRemovedStudents, op::kGroupActivity, op::kRoomActivities, op::kSessionBoard,
                                  op::kDirectChatActivity, op::kChatMutedStudents}) {
        plan.reads.push_back(now(operation));
    }
    plan.routes.push_back(RoomRoute::ClearSpeakingMarks);
    return plan;
}

// While the socket is down, only the session and its board are polled.
std::vector<ReadRequest> offlinePollReads() {
    return {now(op::kSession), now(op::kSessionBoard)};
}

} // namespace vl::rt
