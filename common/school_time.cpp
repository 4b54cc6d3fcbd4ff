/*
 * Converts between UTC milliseconds and the school's calendar and clock. schoolZone is built once
 * and shared; schoolDateTime views an instant in it, and schoolDay and clockText format that view.
 * parseServerTime does not use the zone: it computes the instant by hand from the regex groups.
 * schoolDayStartMs goes the other way, from a day string to an instant.
 */
#include "common/school_time.h"

#include <QRegularExpression>

namespace vl {
namespace {

constexpr qint64 kUnixEpochJulianDay = 2'440'588;

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

QTimeZone zoneOrOffset(const QByteArray& ianaId, int fallbackOffsetSeconds) {
    QTimeZone zone(ianaId);
    return zone.isValid() ? zone : QTimeZone(fallbackOffsetSeconds);
}

const QTimeZone& schoolZone() {
    // As a function-local static, the zone is looked up once, on first use.
    static const QTimeZone zone = zoneOrOffset(QByteArrayLiteral("Asia/Ho_Chi_Minh"), 7 * 3600);
    return zone;
}

QDateTime schoolDateTime(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, schoolZone()); }

QString schoolDay(qint64 utcMs) {
    const QDate d = schoolDateTime(utcMs).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(twoDigits(d.month()), twoDigits(d.day()));
}

QString clockText(qint64 utcMs) {
    const QTime t = schoolDateTime(utcMs).time();
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

std::optional<qint64> parseServerTime(const QString& iso) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
        R"((?:([Zz])|([+-])(\d{2})(?::?(\d{2}))?)$)"));
    const QRegularExpressionMatch m = re.match(iso);
    if (!m.hasMatch()) return std::nullopt;
    const auto num = [&](int group) { return m.captured(group).toInt(); };

    const QDate date(num(1), num(2), num(3));
    const int hour = num(4), minute = num(5), second = m.hasCaptured(6) ? num(6) : 0;
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The fraction is padded or cut to three digits: ".5" gives 500 ms and ".123987" gives 123.
    const int millis = m.hasCaptured(7) ? m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt() : 0;

    qint64 offsetMs = 0;
    // Group 8 is "Z". Otherwise groups 9 to 11 hold the sign, the hours and the optional minutes,
    // with or without a colon.
    if (!m.hasCaptured(8)) {
        const int offHours = num(10), offMinutes = m.hasCaptured(11) ? num(11) : 0;
        if (offHours > 23 || offMinutes > 59) return std::nullopt;
        offsetMs = (offHours * 60 + offMinutes) * 60'000LL;
        if (m.captured(9) == QLatin1String("-")) offsetMs = -offsetMs;
    }
    const qint64 dayMs = (date.toJulianDay() - kUnixEpochJulianDay) * kMsPerDay;
    const qint64 timeMs = ((hour * 60LL + minute) * 60 + second) * 1000 + millis;
    // The offset is subtracted: "2025-03-02T00:00:00+07:00" gives 00:00 on 2025-03-02 minus 7 h,
    // which is 17:00 UTC on 2025-03-01.
    return dayMs + timeMs - offsetMs;
}

std::optional<qint64> schoolDayStartMs(const QString& day) {
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const QRegularExpressionMatch m = re.match(day);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    // Midnight is resolved in the school zone, so "2024-02-29" gives 7 h before 00:00 UTC of that
    // date.
    return QDateTime(date, QTime(0, 0), schoolZone()).toMSecsSinceEpoch();
}

} // namespace vl
