#pragma once
// Words for calendar days: "Thứ Hai", "28/9", "Thứ Tư 30/9", and "today" at school.
// Weekdays come from the calendar date itself, never shifted by a zone.
#include <QString>
#include <optional>

namespace vl::day {

struct DayParts {
    QString weekday;   // "Thứ Hai", "Chủ nhật"
    QString dayMonth;  // "28/9", no leading zeros
    bool operator==(const DayParts&) const = default;
};

// The parts of "YYYY-MM-DD"; both empty when the text is not such a date.
DayParts dayParts(const QString& date);

// "Thứ Tư 30/9"; empty when the text is not a date.
QString dayLabel(const QString& date);

// The weekday as written inside a sentence: "Thứ" becomes "thứ", the rest stays ("thứ Hai");
// "Chủ nhật" is unchanged.
QString sentenceWeekday(const QString& weekday);

// Calendar days from `from` to `to` (both "YYYY-MM-DD"); nullopt when either is not a date.
std::optional<int> daysBetween(const QString& from, const QString& to);

// "YYYY-MM-DD" of `days` calendar days after `date`; empty when `date` is not a date.
QString addDays(const QString& date, int days);

// Today as My Day counts it: the server's day once `myDay` has arrived, else the school day of
// the computer's clock.
QString schoolToday(qint64 nowMs, const QString& myDayDate = {});

// "Hôm nay thứ Hai, 28/9".
QString todayText(const QString& today);

} // namespace vl::day
