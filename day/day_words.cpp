/*
 * Parses strict "YYYY-MM-DD" text into a QDate and derives display words and day arithmetic from
 * it. Every function goes through calendarDate, and text that is not such a date gives empty or
 * nullopt results, except schoolToday, which then falls back to the clock's school day. Weekday
 * and day/month come from the date alone, so no time zone shifts them.
 */
#include "day/day_words.h"

#include "common/school_time.h"
#include "day/my_day_texts.h"

#include <QDate>
#include <QRegularExpression>

namespace vl::day {
namespace {

QDate calendarDate(const QString& date) {
    // Anchored at both ends, so "2026-9-28" and trailing text do not match.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const QRegularExpressionMatch m = re.match(date);
    if (!m.hasMatch()) return {};
    // A well-formed but impossible date such as month 13 gives an invalid QDate, which every
    // caller checks.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace

DayParts dayParts(const QString& date) {
    const QDate d = calendarDate(date);
    if (!d.isValid()) return {};
    // dayOfWeek runs Monday=1 to Sunday=7, so % 7 puts Sunday at index 0; Monday 2026-09-28 gives
    // index 1 and "28/9".
    return {dayText(texts::kWeekdays[d.dayOfWeek() % 7]), QStringLiteral("%1/%2").arg(d.day()).arg(d.month())};
}

QString dayLabel(const QString& date) {
    const DayParts parts = dayParts(date);
    return parts.weekday.isEmpty() ? QString() : parts.weekday + QLatin1Char(' ') + parts.dayMonth;
}

QString sentenceWeekday(const QString& weekday) {
    static const QString kUpper = QStringLiteral("Thứ");
    // Only a leading "Thứ" is lowered; other text, such as "Chủ nhật", is returned as is.
    if (!weekday.startsWith(kUpper)) return weekday;
    return QStringLiteral("thứ") + weekday.mid(kUpper.size());
}

std::optional<int> daysBetween(const QString& from, const QString& to) {
    const QDate a = calendarDate(from), b = calendarDate(to);
    if (!a.isValid() || !b.isValid()) return std::nullopt;
    // Negative when `to` is before `from`.
    return int(a.daysTo(b));
}

QString addDays(const QString& date, int days) {
    const QDate d = calendarDate(date);
    return d.isValid() ? d.addDays(days).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString schoolToday(qint64 nowMs, const QString& myDayDate) {
    // The server's date is used only when it parses as a date.
    return calendarDate(myDayDate).isValid() ? myDayDate : schoolDay(nowMs);
}

QString todayText(const QString& today) {
    // An invalid date leaves both parts empty, and they fill the template as blanks.
    const DayParts parts = dayParts(today);
    return dayText(texts::kToday, {{QStringLiteral("weekday"), sentenceWeekday(parts.weekday)},
                                   {QStringLiteral("date"), parts.dayMonth}});
}

} // namespace vl::day
