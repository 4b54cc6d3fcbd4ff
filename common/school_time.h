#pragma once
// Dates and clock times of the school. Every date and time shown or compared is in the school's
// zone, Asia/Ho_Chi_Minh, whatever zone the computer is set to.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace vl {

// Milliseconds in a minute and in a day (the school's zone keeps no daylight saving time).
inline constexpr qint64 kMsPerMinute = 60'000;
inline constexpr qint64 kMsPerDay = 86'400'000;

// The zone `ianaId` when the zone database knows it, else a fixed offset east of UTC.
QTimeZone zoneOrOffset(const QByteArray& ianaId, int fallbackOffsetSeconds);

// Asia/Ho_Chi_Minh, or UTC+07:00 when the zone database lacks it.
const QTimeZone& schoolZone();

// The instant `utcMs` (milliseconds since the Unix epoch) seen in the school's zone.
QDateTime schoolDateTime(qint64 utcMs);

// The school day of an instant, "YYYY-MM-DD".
QString schoolDay(qint64 utcMs);

// The 24-hour clock time of an instant in the school's zone, "HH:mm".
QString clockText(qint64 utcMs);

// An ISO-8601 date and time from the server with an explicit zone ("Z" or an offset such as
// "+07:00"), with optional seconds and fraction; nullopt for anything else.
std::optional<qint64> parseServerTime(const QString& iso);

// Midnight at the start of the school day "YYYY-MM-DD", in milliseconds since the epoch;
// nullopt when `day` is not such a date.
std::optional<qint64> schoolDayStartMs(const QString& day);

} // namespace vl
