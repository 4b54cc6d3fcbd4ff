#pragma once
// Reading lessons and days from the answers of ClassroomMyDay and ClassroomUpcomingDays.
//
// Tolerant by design: missing or null optional fields read as empty, unknown enum values as
// `Unknown`, numbers of the wrong type as 0. An instant the server sent in a form we cannot read
// falls back to the lesson's date and clock time at school. Only entries that are not objects at
// all are dropped.
#include "day/lesson.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

namespace vl::day {

ClassRole parseClassRole(const QString& value);
ClassSource parseClassSource(const QString& value);
EntryState parseEntryState(const QString& value);

// One `LessonFields` object; nullopt when `value` is not an object.
std::optional<Lesson> parseLesson(const QJsonValue& value);

// One `myDay` object; nullopt when `value` is not an object (null: the answer has no day).
std::optional<MyDay> parseMyDay(const QJsonValue& value);

// The `data` of ClassroomMyDay: its `myDay`.
std::optional<MyDay> parseMyDayAnswer(const QJsonObject& data);

// The `data` of ClassroomUpcomingDays: the days under the aliases d1…d7, in that order, each
// present one only.
QList<MyDay> parseUpcomingDaysAnswer(const QJsonObject& data);

// The instant at "HH:mm" on the school day "YYYY-MM-DD"; nullopt when either does not read.
std::optional<qint64> schoolInstant(const QString& date, const QString& clock);

} // namespace vl::day
