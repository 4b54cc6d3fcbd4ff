/*
 * Turns a local hour into the text key of a greeting and a date into the banner's line of weekday,
 * day number and month number.
 */
#include "app/signin/school_banner.h"

namespace vl::signin {

QString bannerGreetingKey(int hour) {
    // The ranges are half-open: hour 11 is noon, not morning, and every hour outside 5–17,
    // including out-of-range values, falls through to evening.
    if (hour >= 5 && hour < 11) return QStringLiteral("signIn.greetMorning");
    if (hour >= 11 && hour < 13) return QStringLiteral("signIn.greetNoon");
    if (hour >= 13 && hour < 18) return QStringLiteral("signIn.greetAfternoon");
    return QStringLiteral("signIn.greetEvening");
}

QString bannerDate(const QDate& date) {
    // An invalid date returns empty before dayOfWeek, which gives 0 for it, could index the table
    // at -1.
    if (!date.isValid()) return {};
    // QDate::dayOfWeek: 1 = Monday … 7 = Sunday.
    static const char* const kWeekdays[] = {"Thứ Hai", "Thứ Ba", "Thứ Tư", "Thứ Năm", "Thứ Sáu", "Thứ Bảy", "Chủ nhật"};
    return QStringLiteral("%1, %2 tháng %3")
        .arg(QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]))
        .arg(date.day())
        .arg(date.month());
}

} // namespace vl::signin
