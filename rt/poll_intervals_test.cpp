/*
 * Table tests for the polling periods and for how a notice's `parts` value picks session and board
 * reads. Each row gives the inputs and the expected result. Defaulted SessionPollInput fields
 * matter: `random` 0 and bus Unknown.
 */
#include "rt/poll_intervals.h"

#include "rt/session_parts.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

TEST(PollIntervals, SafetyPoll) {
    struct Case {
        bool online;
        BusHealth bus;
        double r;
        bool active;
        qint64 ms;
    };
    const Case cases[] = {
        {false, BusHealth::Healthy, 0.5, true, 0},
        {true, BusHealth::Healthy, 0.0, true, 60'000},
        {true, BusHealth::Healthy, 0.5, true, 67'500},
        {true, BusHealth::Healthy, 0.99999, true, 74'999},
        {true, BusHealth::Unhealthy, 0.5, true, 10'000},
        {true, BusHealth::Unknown, 0.5, true, 10'000},
        {true, BusHealth::Healthy, 0.5, false, 0},
        {true, BusHealth::Healthy, -3.0, true, 60'000},
    };
    for (const Case& c : cases) EXPECT_EQ(safetyPollMs(c.online, c.bus, c.r, c.active), c.ms);
}

TEST(PollIntervals, TeacherRoomSessionPoll) {
    struct Case {
        SessionPollInput in;
        qint64 session;
        qint64 board;
    };
    const Case cases[] = {
        // Controls panel closed: the safety interval.
        {{.wsOnline = true, .bus = BusHealth::Healthy, .random = 0.2}, 63'000, 63'000},
        {{.wsOnline = true, .bus = BusHealth::Unhealthy}, 10'000, 10'000},
        {{.wsOnline = false, .bus = BusHealth::Healthy}, 0, 0},
        // Students panel open: every 8 s.
        {{.studentsPanelOpen = true, .wsOnline = true, .bus = BusHealth::Healthy}, 8'000, 60'000},
        // Hidden window: never the session.
        {{.windowHidden = true, .studentsPanelOpen = true, .wsOnline = true}, 0, 10'000},
        {{.active = false, .wsOnline = true}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sessionPollMs(c.in), c.session);
        EXPECT_EQ(sessionBoardPollMs(c.in), c.board);
    }
    EXPECT_EQ(worksGridPollMs(true), 10'000);
    EXPECT_EQ(worksGridPollMs(false), 0);
}

TEST(SessionParts, ReadsOfParts) {
    struct Case {
        QJsonValue parts;
        SessionReads reads;
    };
    // Both parts are read when `parts` is absent, empty, not an array, or names neither known
    // part; otherwise only the named parts are read.
    const Case cases[] = {
        {QJsonValue(), {true, true}},
        {QJsonArray{}, {true, true}},
        {QJsonArray{"board"}, {false, true}},
        {QJsonArray{"session"}, {true, false}},
        {QJsonArray{"other"}, {true, true}},
        {QJsonArray{"board", "other"}, {false, true}},
        {QJsonArray{"session", "board"}, {true, true}},
        {QJsonValue("board"), {true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(rtReadsOf(c.parts), c.reads);
}

} // namespace
} // namespace vl::rt
