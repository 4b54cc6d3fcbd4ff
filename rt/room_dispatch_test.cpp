/*
 * Tests the pure dispatch functions by building notices from JSON objects, planning them against a
 * RoomView and comparing the result with tables of cases. Reads are compared in a short notation,
 * and routes and the held groups version are compared exactly. The last test drives a
 * RoomNoticeRouter over PacedReads with a fake clock and fake random source. It checks that
 * repeated notices collapse into one paced read, that reads asked for before their query is
 * registered stay due, and that the session's groups version catches up a missed groups notice.
 */
#include "rt/room_dispatch.h"

#include "common/testing/fake_time.h"
#include "common/testing/qt_printers.h"
#include "rt/room_notice_router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

// The type is copied from the body, so a body without "type" gives an empty type, and session_id
// falls back to "s1" when the body has none.
RtMessage message(const QJsonObject& body) {
    RtMessage m;
    m.type = body.value("type").toString();
    m.sessionId = body.value("session_id").toString("s1");
    m.body = body;
    return m;
}

// "ClassroomRoster" soon → "Roster~", now → "Roster!".
QStringList readsOf(const RoomNoticePlan& plan) {
    QStringList out;
    for (const ReadRequest& r : plan.reads)
        out << r.operation.mid(QStringLiteral("Classroom").size()) + (r.timing == ReadTiming::Now ? "!" : "~");
    return out;
}

// The four views differ only in what the rules look at. The fresh view (roster never loaded) adds
// a Session re-read to lobby and roster notices. The view with the groups view open and the works
// grid on adds GroupActivity and SessionWorkspaces to a roster change, and the ended-groups view
// drops them again.
TEST(RoomDispatch, NoticeToReads) {
    const RoomView loaded{.rosterLoaded = true};
    const RoomView fresh{};
    const RoomView groupsOpen{.rosterLoaded = true, .groupsViewOpen = true, .worksGridOn = true};
    const RoomView groupsEnded{.rosterLoaded = true, .groupsViewOpen = true, .groupsEnded = true};
    struct Case {
        QJsonObject notice;
        RoomView view;
        QStringList reads;
    };
    // A "parts" list narrows the reads: focus.changed limited to session skips SessionBoard, and
    // session.changed limited to board reads only SessionBoard. The last four notices plan no
    // reads at all.
    const Case cases[] = {
        {{{"type", "lobby.changed"}}, loaded, {"Lobby~"}},
        {{{"type", "lobby.changed"}}, fresh, {"Lobby~", "Session~"}},
        {{{"type", "roster.changed"}}, loaded, {"Roster~", "FocusStatus~", "RemovedStudents~"}},
        {{{"type", "roster.changed"}}, fresh, {"Roster~", "Session~", "FocusStatus~", "RemovedStudents~"}},
        {{{"type", "roster.changed"}},
         groupsOpen,
         {"GroupActivity~", "Roster~", "SessionWorkspaces~", "FocusStatus~", "RemovedStudents~"}},
        {{{"type", "roster.changed"}}, groupsEnded, {"Roster~", "FocusStatus~", "RemovedStudents~"}},
        {{{"type", "focus.changed"}}, loaded, {"Session~", "SessionBoard~", "FocusStatus!"}},
        {{{"type", "focus.changed"}, {"parts", QJsonArray{"session"}}}, loaded, {"Session~", "FocusStatus!"}},
        {{{"type", "focus.status.changed"}}, loaded, {"FocusStatus!"}},
        {{{"type", "session.changed"}, {"parts", QJsonArray{"board"}}}, loaded, {"SessionBoard~"}},
        {{{"type", "session.changed"}, {"parts", QJsonArray{"other"}}}, loaded, {"Session~", "SessionBoard~"}},
        {{{"type", "session.settings.changed"}}, loaded, {"Session~", "SessionBoard~"}},
        {{{"type", "hands.changed"}}, loaded, {"RaisedHands~"}},
        {{{"type", "speak.changed"}}, loaded, {"RaisedHands~", "Session~", "Roster!"}},
        {{{"type", "stage.changed"}, {"parts", QJsonArray{"board"}}}, loaded, {"SessionBoard~", "RaisedHands~"}},
        {{{"type", "hand.pins.changed"}}, loaded, {"Session~", "RaisedHands~"}},
        {{{"type", "class.board_ui.changed"}}, loaded, {"RoomEntry!"}},
        {{{"type", "spotlight.changed"}}, loaded, {"Session~"}},
        {{{"type", "mic.policy.changed"}}, loaded, {"Session~", "Roster~"}},
        {{{"type", "mic.override.changed"}}, loaded, {"Session~", "Roster~"}},
        {{{"type", "room.lock.changed"}}, loaded, {"Session~"}},
        {{{"type", "host.changed"}}, loaded, {"Session~"}},
        {{{"type", "chat.direct.activity"}}, loaded, {"DirectChatActivity~"}},
        {{{"type", "chat.settings.changed"}}, loaded, {"ChatMutedStudents~", "Session~"}},
        {{{"type", "screenshare.changed"}}, loaded, {"Session~"}},
        {{{"type", "group.task.changed"}}, loaded, {"GroupActivity~"}},
        {{{"type", "group.visit.changed"}}, loaded, {"GroupActivity~"}},
        {{{"type", "activity.timer.changed"}}, loaded, {"RoomActivities~"}},
        {{{"type", "class.reactions.changed"}}, loaded, {"RoomActivities~"}},
        {{{"type", "activity.star.visibility.changed"}}, loaded, {"RoomActivities~"}},
        {{{"type", "reaction"}, {"emoji", "\U0001F44D"}}, loaded, {}},
        {{{"type", "session.ended"}}, loaded, {}},
        {{{"type", "admitted"}}, loaded, {}},
        {{{"type", "watching"}}, loaded, {}},
    };
    // The trace prints the notice as compact JSON so that a failing comparison names its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.notice).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(readsOf(planRoomNotice(message(c.notice), c.view)), c.reads);
    }
}

TEST(RoomDispatch, NoticesHandedToPartsOfTheRoom) {
    // Only the viewer id and the shown quick check matter here. The same view is used for every
    // case, so "me" and "other" in the quiz cases are judged against it.
    const RoomView view{.rosterLoaded = true, .shownQuickCheckId = "qc1", .viewerId = "me"};
    using R = RoomRoute;
    struct Case {
        QJsonObject notice;
        std::vector<RoomRoute> routes;
    };
    const Case cases[] = {
        {{{"type", "chat.posted"}, {"seq", 4}}, {R::ClassChat}},
        {{{"type", "chat.message"}, {"group_id", "g1"}}, {R::GroupChat}},
        {{{"type", "chat.recalled"}}, {R::ClassChat, R::AllGroupChats}},
        {{{"type", "screenshare.changed"}}, {R::ScreenShare}},
        {{{"type", "reaction"}, {"emoji", "\u2764\uFE0F"}}, {R::ReactionFeed}},
        {{{"type", "reaction"}, {"emoji", "\u2764"}}, {}},
        {{{"type", "reaction"}, {"emoji", "\U0001F4A9"}}, {}},
        {{{"type", "session.ended"}}, {R::ClassEnded}},
        {{{"type", "device.superseded"}, {"device_label", "MacBook"}}, {R::DeviceSuperseded}},
        {{{"type", "activity.quiz.progress"}}, {R::QuizProgress}},
        {{{"type", "activity.quiz.changed"}, {"actor_id", "other"}, {"state", "RUNNING"}}, {R::QuizAnnouncement}},
        {{{"type", "activity.quiz.changed"}, {"actor_id", "me"}, {"state", "RUNNING"}}, {}},
        {{{"type", "activity.quiz.changed"}, {"actor_id", "other"}}, {}},
        {{{"type", "group.speaking.changed"}, {"speaker_id", "a"}, {"speaking", true}}, {R::SpeakingMark}},
        {{{"type", "group.speaking.changed"}, {"speaker_id", "a"}}, {}},
        {{{"type", "group.broadcast.posted"}}, {R::BroadcastPosted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.notice).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(planRoomNotice(message(c.notice), view).routes, c.routes);
    }
}

// The view has only a shown quick check and an unloaded roster. Each case adds the type below, so
// the bodies carry just the quick check fields.
TEST(RoomDispatch, QuickCheckCopies) {
    const RoomView view{.shownQuickCheckId = "qc1"};
    struct Case {
        QJsonObject notice;
        QStringList reads;
        bool inPlace;
    };
    const QJsonArray counts{3, 1};
    const Case cases[] = {
        // Staff copy for the quick check shown, still open: updated in place.
        {{{"quick_check_id", "qc1"}, {"state", "OPEN"}, {"counts", counts}, {"total", 20}, {"answered", 4}}, {}, true},
        // Students' shared copy: ignored.
        {{{"quick_check_id", "qc1"}, {"shared", true}, {"counts", counts}}, {}, false},
        // Another quick check, an ended one, or one without counts: re-read.
        {{{"quick_check_id", "qc2"}, {"state", "OPEN"}, {"counts", counts}, {"total", 20}}, {"RoomActivities~"}, false},
        {{{"quick_check_id", "qc1"}, {"state", "ENDED"}, {"counts", counts}, {"total", 20}}, {"RoomActivities~"}, false},
        {{{"quick_check_id", "qc1"}, {"state", "OPEN"}}, {"RoomActivities~"}, false},
    };
    for (const Case& c : cases) {
        QJsonObject notice = c.notice;
        notice.insert("type", "activity.quickcheck.changed");
        const RoomNoticePlan plan = planRoomNotice(message(notice), view);
        EXPECT_EQ(readsOf(plan), c.reads);
        // Only the first route is checked, so a plan that puts QuickCheckCounts after another
        // route would read as not in place.
        EXPECT_EQ(!plan.routes.empty() && plan.routes[0] == RoomRoute::QuickCheckCounts, c.inPlace);
    }
}

TEST(RoomDispatch, GroupsVersionGate) {
    struct Case {
        std::optional<qint64> held;
        QJsonObject notice;
        QStringList reads;
        std::optional<qint64> nowHeld;
        bool clearsMarks;
    };
    // With 5 held: 6 is read at once and becomes held. 5 changes nothing. The older 4 with ENDED
    // reads nothing but clears the speaking marks. A notice without a version is read anyway and
    // leaves the held value alone. With nothing held, 1 is read and held.
    const Case cases[] = {
        {5, {{"groups_version", 6}, {"status", "RUNNING"}}, {"GroupActivity!"}, 6, false},
        {5, {{"groups_version", 5}}, {}, std::nullopt, false},
        {5, {{"groups_version", 4}, {"status", "ENDED"}}, {}, std::nullopt, true},
        {5, {}, {"GroupActivity!"}, std::nullopt, false}, // no version: always
        {std::nullopt, {{"groups_version", 1}}, {"GroupActivity!"}, 1, false},
    };
    for (const Case& c : cases) {
        QJsonObject notice = c.notice;
        notice.insert("type", "groups.changed");
        // The view carries only the held version, so the roster and groups-view flags are all
        // false here.
        const RoomNoticePlan plan = planRoomNotice(message(notice), RoomView{.groupsVersion = c.held});
        EXPECT_EQ(readsOf(plan), c.reads);
        EXPECT_EQ(plan.groupsVersion, c.nowHeld);
        // The routes must be exactly one ClearSpeakingMarks, no more.
        EXPECT_EQ(plan.routes == std::vector<RoomRoute>{RoomRoute::ClearSpeakingMarks}, c.clearsMarks);
    }
}

TEST(RoomDispatch, ResyncAndOfflinePoll) {
    // Every resync read is immediate, in this fixed order.
    EXPECT_EQ(readsOf(resyncPlan()),
              (QStringList{"Session!", "Lobby!", "Roster!", "RaisedHands!", "FocusStatus!", "RemovedStudents!",
                           "GroupActivity!", "RoomActivities!", "SessionBoard!", "DirectChatActivity!",
                           "ChatMutedStudents!"}));
    EXPECT_EQ(resyncPlan().routes, std::vector<RoomRoute>{RoomRoute::ClearSpeakingMarks});
    // offlinePollReads returns bare reads, so they are wrapped in a plan only to reuse readsOf.
    RoomNoticePlan poll;
    poll.reads = offlinePollReads();
    EXPECT_EQ(readsOf(poll), (QStringList{"Session!", "SessionBoard!"}));
}

// The router over paced reads: screens not built yet still get their reads queued.
TEST(RoomNoticeRouter, QueuesPacedReadsAndCatchesUpGroups) {
    vl::testing::FakeTime time;
    vl::testing::FakeRandom random;
    // PacedReads takes its delays from the fake clock and fake random source, so nothing runs
    // until time.advance.
    PacedReads reads(time, random);
    int rosterReads = 0;
    reads.registerQuery("ClassroomRoster", [&](std::function<void()> settled) {
        ++rosterReads;
        settled();
    });
    std::vector<RoomRoute> routed;
    RoomNoticeRouter router(reads, [] { return RoomView{.rosterLoaded = true}; },
                            [&](RoomRoute r, const RtMessage&) { routed.push_back(r); });

    // With the draw set to 0.5, the ten identical roster notices are served by a single roster
    // read once 250 ms of fake time have passed.
    random.pushUniform(0.5);
    for (int i = 0; i < 10; ++i) router.handle(message({{"type", "roster.changed"}}));
    EXPECT_EQ(rosterReads, 0);
    time.advance(250);
    EXPECT_EQ(rosterReads, 1);
    // These two queries have no registered handler yet, so their reads stay due instead of being
    // dropped.
    EXPECT_EQ(reads.due(), (QStringList{"ClassroomFocusStatus", "ClassroomRemovedStudents"}));

    int focusReads = 0;
    reads.registerQuery("ClassroomFocusStatus", [&](std::function<void()> settled) {
        ++focusReads;
        settled();
    });
    EXPECT_EQ(focusReads, 1); // the read asked for earlier runs once its query exists
    EXPECT_EQ(reads.due(), QStringList{"ClassroomRemovedStudents"});

    int groupReads = 0;
    reads.registerQuery("ClassroomGroupActivity", [&](std::function<void()> settled) {
        ++groupReads;
        settled();
    });
    // Nothing is held yet, so version 3 is read at once and held (first group read).
    router.handle(message({{"type", "groups.changed"}, {"groups_version", 3}}));
    router.sessionGroupsVersion(3); // nothing missed
    // 3 equals the held version and is ignored. 5 is ahead, so the router holds 5 and queues a
    // second immediate read.
    router.sessionGroupsVersion(5); // a groups.changed was lost: catch up
    EXPECT_EQ(groupReads, 2);
    EXPECT_EQ(router.groupsVersion(), 5);

    router.handle(message({{"type", "session.ended"}}));
    // The roster and groups notices planned no routes, so the sink has seen only the end of class.
    EXPECT_EQ(routed, std::vector<RoomRoute>{RoomRoute::ClassEnded});
}

} // namespace
} // namespace vl::rt
