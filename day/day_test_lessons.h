#pragma once
// Lessons for the My Day tests, all on Monday 2026-09-28 at school unless changed.
#include "day/card_texts.h"
#include "day/lesson.h"
#include "day/lesson_state.h"
#include "day/prep_foot.h"

#include <QString>
#include <ostream>

namespace vl::day::testing {

// 2026-09-28 00:00 at school (2026-09-27T17:00:00Z).
inline constexpr qint64 kDayStart = 1'790'528'400'000;
inline constexpr qint64 kMinuteMs = 60'000;

// The instant h:m:s on 2026-09-28 at school.
inline qint64 at(int h, int m, int s = 0) { return kDayStart + ((h * 60LL + m) * 60 + s) * 1000; }

inline QString hhmm(int minutesOfDay) {
    return QStringLiteral("%1:%2").arg(minutesOfDay / 60, 2, 10, QLatin1Char('0')).arg(minutesOfDay % 60, 2, 10, QLatin1Char('0'));
}

// A main teacher's school lesson from `startMin` to `endMin` (minutes after midnight).
inline Lesson lessonAt(int startMin, int endMin, EntryState state = EntryState::NotYet) {
    Lesson l;
    l.subjectId = QStringLiteral("subj-en-3a");
    l.subjectName = QStringLiteral("Tiếng Anh");
    l.className = QStringLiteral("3A");
    l.source = ClassSource::School;
    l.date = QStringLiteral("2026-09-28");
    l.startTime = hhmm(startMin);
    l.endTime = hhmm(endMin);
    l.startsAtMs = kDayStart + startMin * kMinuteMs;
    l.endsAtMs = kDayStart + endMin * kMinuteMs;
    l.role = ClassRole::MainTeacher;
    l.linkSlug = QStringLiteral("3a-tieng-anh");
    l.entry.state = state;
    return l;
}

// 19:00–19:40, entry not yet open, no opening instant from the server.
inline Lesson evening(EntryState state = EntryState::NotYet) { return lessonAt(19 * 60, 19 * 60 + 40, state); }

} // namespace vl::day::testing

// Readable failures for the values the tests compare.
namespace vl::day {
inline void PrintTo(LessonStatus s, std::ostream* os) {
    *os << (s == LessonStatus::Upcoming ? "UPCOMING" : s == LessonStatus::Ongoing ? "ONGOING" : "DONE");
}
inline void PrintTo(const EntryButton& b, std::ostream* os) {
    *os << "{kind " << int(b.kind) << ", \"" << b.opensAt.toStdString() << "\", " << b.minutesLeft << " min}";
}
inline void PrintTo(const CardAction& a, std::ostream* os) {
    *os << "{kind " << int(a.kind) << ", \"" << a.label.toStdString() << "\"}";
}
inline void PrintTo(const PrepLine& l, std::ostream* os) {
    *os << "{\"" << l.text.toStdString() << "\"" << (l.warning ? ", warning}" : "}");
}
} // namespace vl::day
