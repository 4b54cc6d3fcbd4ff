/*
 * Checks the school-time helpers against fixed instants. The same checks are repeated with the
 * process TZ set to other zones, to show that results depend only on the school zone. Further
 * tests cover the zone fallback, server-time parsing and day-start parsing, including rejected
 * inputs.
 */
#include "common/school_time.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

namespace {

using vl::clockText;
using vl::parseServerTime;
using vl::schoolDay;
using vl::schoolDayStartMs;

// 2025-03-01T17:00:00Z, which is midnight of 2025-03-02 at school.
constexpr qint64 kMidnightAtSchool = 1'740'848'400'000;

// Runs the process under another time zone for the lifetime of the guard.
class ProcessZone {
public:
    // Records whether TZ was set, and its old value, before overwriting it, so the destructor can
    // restore either state; tzset makes the C library read TZ again.
    explicit ProcessZone(const char* tz) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~ProcessZone() {
        // A TZ that was unset is unset again rather than set to an empty value.
        if (had_) qputenv("TZ", old_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

struct Instant {
    qint64 utcMs;
    const char* day;
    const char* clock;
};

// The rows straddle school midnight. One second before it is still 2025-03-01. 59 999 ms after it
// is still 00:00, because clockText drops seconds. One millisecond before 2024-02-29T00:00Z is
// 06:59 on the leap day at school.
const Instant kInstants[] = {
    {kMidnightAtSchool - 1000, "2025-03-01", "23:59"},
    {kMidnightAtSchool, "2025-03-02", "00:00"},
    {kMidnightAtSchool + 59'999, "2025-03-02", "00:00"},
    {kMidnightAtSchool + 13 * 3'600'000LL + 5 * 60'000, "2025-03-02", "13:05"},
    {kMidnightAtSchool + 7 * 3'600'000LL, "2025-03-02", "07:00"}, // midnight UTC
    {1'709'164'800'000 - 1, "2024-02-29", "06:59"},
};

void expectInstants() {
    for (const Instant& row : kInstants) {
        SCOPED_TRACE(row.utcMs);
        EXPECT_EQ(schoolDay(row.utcMs), QString::fromLatin1(row.day));
        EXPECT_EQ(clockText(row.utcMs), QString::fromLatin1(row.clock));
    }
    EXPECT_EQ(schoolDayStartMs(QStringLiteral("2025-03-02")), kMidnightAtSchool);
    // An offset of +7 h shows the instant is seen in the school zone, not in the process zone.
    EXPECT_EQ(vl::schoolDateTime(kMidnightAtSchool).offsetFromUtc(), 7 * 3600);
}

TEST(SchoolTime, DayTurnsAt17Utc) { expectInstants(); }

TEST(SchoolTime, ComputerZoneChangesNothing) {
    // These zones lie far west and far east of the school zone, plus UTC; any dependence on the
    // local zone would shift the day or the clock.
    for (const char* tz : {"America/New_York", "Pacific/Kiritimati", "UTC"}) {
        SCOPED_TRACE(tz);
        ProcessZone zone(tz);
        expectInstants();
        EXPECT_EQ(parseServerTime(QStringLiteral("2025-03-01T17:00:00Z")), kMidnightAtSchool);
    }
}

TEST(SchoolTime, UnknownZoneFallsBackToFixedOffset) {
    // An unknown IANA id must give the fixed offset, checked at the epoch.
    const QTimeZone zone = vl::zoneOrOffset(QByteArrayLiteral("Nowhere/Atlantis"), 7 * 3600);
    ASSERT_TRUE(zone.isValid());
    EXPECT_EQ(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc())), 7 * 3600);
    EXPECT_TRUE(vl::schoolZone().isValid());
}

TEST(SchoolTime, ParsesServerTimes) {
    const struct {
        const char* text;
        qint64 ms;
    } rows[] = {
        {"2025-03-01T17:00:00Z", kMidnightAtSchool},
        {"2025-03-01T17:00:00.123Z", kMidnightAtSchool + 123},
        {"2025-03-01T17:00:00.5Z", kMidnightAtSchool + 500},
        {"2025-03-01T17:00:00.123987Z", kMidnightAtSchool + 123},
        {"2025-03-01t17:00:00z", kMidnightAtSchool},
        {"2025-03-01T17:00Z", kMidnightAtSchool},
        {"2025-03-02T00:00:00+07:00", kMidnightAtSchool},
        {"2025-03-02T00:00:00+0700", kMidnightAtSchool},
        {"2025-03-02T00:00:00+07", kMidnightAtSchool},
        {"2025-03-01T12:00:00-05:00", kMidnightAtSchool},
        {"2025-03-01 17:00:00Z", kMidnightAtSchool},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1'709'164'800'000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseServerTime(QString::fromLatin1(row.text)), row.ms);
    }
}

TEST(SchoolTime, RejectsMalformedServerTimes) {
    // Rejected inputs: no zone, leading or trailing text, 29 February of a non-leap year, and
    // out-of-range fields (hour 24, minute or second 60, offset +24). Single-digit months and days
    // and bare epoch milliseconds are rejected too.
    for (const char* text : {"", "garbage", "2025-03-01", "2025-03-01T17:00:00", "2025-03-01T17:00:00Zjunk",
                             " 2025-03-01T17:00:00Z", "2025-02-29T00:00:00Z", "2025-13-01T00:00:00Z",
                             "2025-03-01T24:00:00Z", "2025-03-01T17:60:00Z", "2025-03-01T17:00:60Z",
                             "2025-03-01T17:00:00+24:00", "2025-3-1T17:00:00Z", "1740848400000"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseServerTime(QString::fromLatin1(text)), std::nullopt);
    }
}

TEST(SchoolTime, DayStartRejectsMalformedDays) {
    for (const char* text : {"", "2025-02-29", "2025-3-2", "2025-03-02T00:00", "02/03/2025", "2025-03-02 "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(schoolDayStartMs(QString::fromLatin1(text)), std::nullopt);
    }
    // The day starts at school midnight, which is 7 h before UTC midnight of the same date.
    EXPECT_EQ(schoolDayStartMs(QStringLiteral("2024-02-29")), 1'709'164'800'000 - 7 * 3'600'000LL);
}

} // namespace
