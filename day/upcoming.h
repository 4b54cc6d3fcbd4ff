#pragma once
// The block of the account's sessions in the seven days after today.
#include "day/lesson.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vl::day {

inline constexpr int kUpcomingDays = 7;

// Local-storage key of the block's open state: "1" open, "0" closed.
inline constexpr char kUpcomingOpenKey[] = "velinora.upcomingOpen";

// The seven calendar days after `today` ("YYYY-MM-DD"); empty when `today` is not a date.
QStringList upcomingDates(const QString& today);

// One day's lessons that the account teaches or assists, by start time ("HH:mm" as text);
// equal starts by class and subject name.
QList<Lesson> upcomingDayLessons(const MyDay& day);

// Lessons in all the days (after the filter above).
int upcomingCount(const QList<MyDay>& days);

// "· 5 buổi" after the block's title.
QString upcomingCountText(int count);

// The closed block's line for the first lesson of the first day that has one:
// "Buổi gần nhất: Thứ Ba 25/11 · 19:00 · Tiếng Anh · 3A"; empty when there is none.
QString upcomingNextLine(const QList<MyDay>& days);

// The stored open state: only "1" is open; anything else, or nothing, is closed.
bool upcomingOpenFromStored(const QString& stored);
QString upcomingOpenToStored(bool open);

} // namespace vl::day
