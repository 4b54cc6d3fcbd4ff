/*
 * Tests the arrival and early-leaving rules on single students and the class tally built from
 * recorded facts. Times are written in minutes from a scheduled start at minute 1000 of a
 * 40-minute session, and stay() turns them into intervals, closed with reason Left or open.
 */
#include "devserver/domain/attendance_summary.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::dev {
namespace {

constexpr qint64 kMin = 60'000;
constexpr qint64 kStart = 1'000 * kMin;  // the scheduled start
constexpr qint64 kEnd = kStart + 40 * kMin;

// Every stay belongs to account "a"; an open stay has neither a leave time nor a reason.
AttendanceInterval stay(qint64 joinedMin, std::optional<qint64> leftMin = std::nullopt) {
    if (!leftMin) return {QStringLiteral("a"), kStart + joinedMin * kMin, std::nullopt, std::nullopt};
    return {QStringLiteral("a"), kStart + joinedMin * kMin, kStart + *leftMin * kMin, LeftReason::Left};
}

TEST(AttendanceSummary, ArrivalAndLeavingOfOneStudent) {
    // The "just over five minutes" row is built directly because stay() only takes whole minutes;
    // "left and came back" ends with an open stay, so it is not early.
    const struct Row {
        const char* label;
        std::vector<AttendanceInterval> stays;
        Arrival arrival;
        bool leftEarly;
    } rows[] = {
        {"never came", {}, Arrival::Absent, false},
        {"before the start, stayed", {stay(-2)}, Arrival::Early, false},
        {"at the start", {stay(0, 40)}, Arrival::OnTime, false},
        {"five minutes after", {stay(5, 40)}, Arrival::OnTime, false},
        {"just over five minutes", {AttendanceInterval{"a", kStart + 5 * kMin + 1, kEnd, LeftReason::Ended}}, Arrival::Late, false},
        {"the first join counts", {stay(20, 40), stay(1, 10)}, Arrival::OnTime, false},
        {"left for good at minute 30", {stay(-1, 30)}, Arrival::Early, true},
        {"left five minutes before the end", {stay(-1, 35)}, Arrival::Early, false},
        {"left and came back", {stay(-1, 10), stay(12)}, Arrival::Early, false},
        {"came back, left again early", {stay(-1, 10), stay(12, 20)}, Arrival::Early, true},
    };
    // Each row is judged against the scheduled start and end.
    for (const Row& row : rows) {
        EXPECT_EQ(arrivalOf(row.stays, kStart), row.arrival) << row.label;
        EXPECT_EQ(leftEarly(row.stays, kEnd), row.leftEarly) << row.label;
    }
}

TEST(AttendanceSummary, CountsTheClassFromItsFacts) {
    SessionFacts facts;
    facts.recordJoin("s", "teacher", kStart - 5 * kMin);  // staff do not count
    facts.recordJoin("s", "st1", kStart - kMin);
    facts.recordJoin("s", "st2", kStart + 2 * kMin);
    facts.recordJoin("s", "st3", kStart + 9 * kMin);
    facts.recordLeave("s", "st3", kStart + 20 * kMin);
    facts.recordJoin("s", "stranger", kStart);           // not in the class
    facts.recordJoin("other", "st4", kStart);            // another session
    facts.giveStar("s", "st1", StarReason::DidWell, "teacher", kStart + 10 * kMin);
    facts.giveStar("s", "st1", StarReason::SpokeWell, "teacher", kStart + 11 * kMin);
    facts.giveStar("s", "st2", StarReason::Improved, "teacher", kStart + 12 * kMin);
    facts.giveStar("s", "stranger", StarReason::Improved, "teacher", kStart + 12 * kMin);

    // st1 joins at -1 and is early, st2 at +2 and on time, st3 at +9 and late, leaving at 20,
    // which counts as early; st4 joined another session and st5 never joined, so 2 are absent;
    // stars are two for st1 plus one for st2, and the stranger's star is ignored.
    const QStringList students{"st1", "st2", "st3", "st4", "st5"};
    AttendanceSummary expected;
    expected.totalStudents = 5;
    expected.present = 3;
    expected.early = 1;
    expected.onTime = 1;
    expected.late = 1;
    expected.leftEarly = 1;
    expected.absent = 2;
    expected.starsTotal = 3;
    EXPECT_EQ(attendanceSummary(facts, "s", students, kStart, kEnd), expected);

    // A session ended early by its teacher: leaving at that end is not leaving early.
    EXPECT_EQ(attendanceSummary(facts, "s", students, kStart, kStart + 20 * kMin).leftEarly, 0);
    // Nobody came to an empty session.
    const AttendanceSummary empty = attendanceSummary(facts, "none", students, kStart, kEnd);
    EXPECT_EQ(empty.present, 0);
    EXPECT_EQ(empty.absent, 5);
    EXPECT_EQ(empty.starsTotal, 0);
}

} // namespace
} // namespace vl::dev
