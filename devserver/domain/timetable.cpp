/*
 * Turns weekly slots into concrete lessons on one school day, with clock texts and instants in the
 * school zone, and places a lesson relative to a moment. lessonTimesOn applies lessonTimeOn to
 * each slot and sorts the results. dailySlotsAround builds seven slots at the current clock time,
 * and parseClockMinutes turns "HH:mm" text into minutes after midnight.
 */
#include "devserver/domain/timetable.h"

#include "common/school_time.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace vl::dev {
namespace {


} // namespace

std::optional<LessonTime> lessonTimeOn(const WeeklySlot& slot, const QString& day) {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    // The length check keeps only the zero-padded ten-character form, and a day for which
    // schoolDayStartMs gives nothing is refused too.
    if (!date.isValid() || day.size() != 10 || !schoolDayStartMs(day)) return std::nullopt;
    // A one-day slot matches its onlyOn day alone, so weekday and skipOn are ignored. Otherwise
    // the Qt weekday (1 = Monday) must match and the day must not be skipOn.
    if (!slot.onlyOn.isEmpty() ? slot.onlyOn != day : (slot.weekday != date.dayOfWeek() || slot.skipOn == day))
        return std::nullopt;
    // startMinute 845 gives 14:05 in the school zone, and with minutes 35 the lesson ends at
    // 14:40.
    const QDateTime start(date, QTime(slot.startMinute / 60, slot.startMinute % 60), schoolZone());
    const qint64 startsAt = start.toMSecsSinceEpoch();
    const qint64 endsAt = startsAt + qint64(slot.minutes) * kMsPerMinute;
    LessonTime lesson{day, clockText(startsAt), clockText(endsAt), startsAt, endsAt, std::nullopt};
    // opensMinutesBefore 30 with a 09:00 start opens the lesson at 08:30.
    if (slot.opensMinutesBefore) lesson.opensAtMs = startsAt - qint64(*slot.opensMinutesBefore) * kMsPerMinute;
    return lesson;
}

std::vector<LessonTime> lessonTimesOn(const std::vector<WeeklySlot>& weekly, const QString& day) {
    std::vector<LessonTime> lessons;
    for (const WeeklySlot& slot : weekly)
        if (std::optional<LessonTime> lesson = lessonTimeOn(slot, day)) lessons.push_back(std::move(*lesson));
    std::sort(lessons.begin(), lessons.end(),
              [](const LessonTime& a, const LessonTime& b) { return a.startsAtMs < b.startsAtMs; });
    return lessons;
}

std::vector<WeeklySlot> dailySlotsAround(qint64 nowMs, int offsetMinutes, int minutes) {
    // The instant is cut to the whole minute before the offset is added, so 10:07:42 with offset
    // -20 gives 09:47. Only the clock time of the result is kept.
    const qint64 start = (nowMs / kMsPerMinute) * kMsPerMinute + qint64(offsetMinutes) * kMsPerMinute;
    const QTime time = schoolDateTime(start).time();
    std::vector<WeeklySlot> weekly;
    for (int weekday = 1; weekday <= 7; ++weekday)
        weekly.push_back({weekday, time.hour() * 60 + time.minute(), minutes, {}, {}, std::nullopt});
    return weekly;
}

std::optional<int> parseClockMinutes(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

// The start is inclusive and the end exclusive, so at exactly endsAtMs the lesson is Done.
LessonClock lessonClockAt(const LessonTime& lesson, qint64 nowMs) {
    if (nowMs < lesson.startsAtMs) return LessonClock::Upcoming;
    if (nowMs < lesson.endsAtMs) return LessonClock::Ongoing;
    return LessonClock::Done;
}

} // namespace vl::dev
