/*
 * Builds the upcoming block's data: the dates after today, each day's lessons in order, the total
 * count, the closed block's line, and the stored form of the open state. upcomingCount and
 * upcomingNextLine both go through upcomingDayLessons, so they share one filter and one order.
 */
#include "day/upcoming.h"

#include "common/name_order.h"
#include "day/day_words.h"
#include "day/my_day_texts.h"

#include <algorithm>

namespace vl::day {

QStringList upcomingDates(const QString& today) {
    QStringList dates;
    for (int i = 1; i <= kUpcomingDays; ++i) {
        const QString date = addDays(today, i);
        // If any day cannot be computed, the whole list is dropped rather than returned in part.
        if (date.isEmpty()) return {};
        dates << date;
    }
    return dates;
}

QList<Lesson> upcomingDayLessons(const MyDay& day) {
    QList<Lesson> lessons;
    for (const Lesson& l : day.lessons)
        if (rolePrepares(l.role)) lessons.append(l);
    // Starts compare as plain text, which matches time order for zero-padded "HH:mm". Class and
    // then subject names break ties, and stable_sort keeps the input order for full ties.
    std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) {
        if (int r = QString::compare(a.startTime, b.startTime)) return r < 0;
        if (int r = compareVietnamese(a.className, b.className)) return r < 0;
        return compareVietnamese(a.subjectName, b.subjectName) < 0;
    });
    return lessons;
}

int upcomingCount(const QList<MyDay>& days) {
    int count = 0;
    for (const MyDay& day : days) count += int(upcomingDayLessons(day).size());
    return count;
}

QString upcomingCountText(int count) {
    return dayText(texts::kUpcomingCount, {{QStringLiteral("n"), QString::number(count)}});
}

QString upcomingNextLine(const QList<MyDay>& days) {
    for (const MyDay& day : days) {
        const QList<Lesson> lessons = upcomingDayLessons(day);
        if (lessons.isEmpty()) continue;
        const Lesson& first = lessons.first();
        return dayText(texts::kUpcomingNext,
                       {{QStringLiteral("day"), dayLabel(first.date.isEmpty() ? day.date : first.date)},
                        {QStringLiteral("time"), first.startTime},
                        {QStringLiteral("name"), lessonName(first) + partSeparator() + first.className}});
    }
    return {};
}

// Only the exact text "1" reads as open.
bool upcomingOpenFromStored(const QString& stored) { return stored == QLatin1String("1"); }

QString upcomingOpenToStored(bool open) { return open ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace vl::day
