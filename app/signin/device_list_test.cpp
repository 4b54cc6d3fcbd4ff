/*
 * Checks the device-list helpers with fixed instants written in ISO form. It covers creation times
 * from version-7 ids, the today/yesterday/date text in the school's zone, and row titles and notes
 * across label and timing cases. It also covers reading an answer into store data and back.
 */
#include "app/signin/device_list.h"

#include "common/school_time.h"
#include "common/testing/qt_printers.h"
#include "text/tables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace vl::signin {
namespace {

// Dereferences the parse, so each literal must be a valid server time.
qint64 at(const char* iso) { return *parseServerTime(QString::fromLatin1(iso)); }

// A version-7 id created at `ms`.
QString v7(qint64 ms, const char* tail = "8def-0123456789ab") {
    // ms as 12 zero-padded hex digits, split 8 then 4; the fixed "7abc" group sets version 7 and
    // the tail's leading 8 sets the variant.
    const QString hex = QStringLiteral("%1").arg(ms, 12, 16, QLatin1Char('0'));
    return hex.left(8) + "-" + hex.mid(8, 4) + "-7abc-" + QString::fromLatin1(tail);
}

LimitDevice device(const QString& id, const char* label, const char* platform, std::optional<qint64> lastSeen) {
    return {id, QString::fromUtf8(label), platform, lastSeen};
}

TEST(DeviceList, CreationTimeComesFromVersionSevenIds) {
    // The .250 fraction checks that milliseconds survive the round trip.
    const qint64 created = at("2026-09-01T08:30:15.250+07:00");
    struct Case {
        QString id;
        std::optional<qint64> ms;
    };
    // Upper case is accepted; the other ids fail in turn on version, variant, length, a wrong
    // separator and an unrelated form.
    const Case cases[] = {
        {v7(created), created},
        {v7(created).toUpper(), created},
        {"0191f5a2-3c4d-4abc-8def-0123456789ab", std::nullopt},  // version 4
        {"0191f5a2-3c4d-7abc-cdef-0123456789ab", std::nullopt},  // not the RFC variant
        {"0191f5a2-3c4d-7abc-8def-0123456789a", std::nullopt},   // too short
        {"0191f5a2x3c4d-7abc-8def-0123456789ab", std::nullopt},
        {"dev-1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(deviceCreatedMs(c.id), c.ms);
    }
}

TEST(DeviceList, WhenIsTodayYesterdayOrADateInTheSchoolZone) {
    // 00:30 on the 21st in the zone is 17:30 on the 20th in UTC, so dates must be taken in the
    // school's zone.
    const qint64 now = at("2026-09-21T00:30:00+07:00");  // still the 20th in UTC
    struct Case {
        const char* iso;
        bool seconds;
        const char* text;
    };
    // 16:50:09Z is 23:50:09 on the 20th in the zone, hence yesterday; the 19th and an earlier year
    // fall back to d/m.
    const Case cases[] = {
        {"2026-09-21T00:05:09+07:00", false, "00:05 hôm nay"},
        {"2026-09-20T16:50:09Z", true, "23:50:09 hôm qua"},
        {"2026-09-19T23:59:00+07:00", false, "23:59 ngày 19/9"},
        {"2025-12-03T07:04:00+07:00", false, "07:04 ngày 3/12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(whenText(appTable(), at(c.iso), now, c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(DeviceList, RowsKeepTheServerOrderAndNumberSharedLabelsByCreation) {
    const qint64 now = at("2026-09-21T14:00:00+07:00");
    // older was created before newer, so it gets n 1 even though it comes last in the list.
    const QString older = v7(at("2026-09-01T08:30:15+07:00"));
    const QString newer = v7(at("2026-09-10T19:02:03+07:00"));
    struct Case {
        const char* name;
        QList<LimitDevice> devices;
        QList<DeviceRow> rows;
    };
    // Case one: d has no last use, so its note is empty, and ANDROID makes it a tablet. Case two:
    // both MacBook Air rows were last used in minute 10:15, so they show seconds; e's use in that
    // minute does not count, since its label differs. Case three: one last use is missing, so
    // there are no seconds; the non-UUID id sorts after the hex id and has no first-seen note.
    const Case cases[] = {
        {"distinct labels",
         {device("a", "MacBook của Hương", "MACOS", at("2026-09-21T09:05:40+07:00")),
          device("b", "iPad lớp 6A", "IPADOS", at("2026-09-20T22:10:00+07:00")),
          device("c", "Máy phòng GV", "WINDOWS", at("2026-09-15T07:00:00+07:00")),
          device("d", "Điện thoại", "ANDROID", std::nullopt)},
         {{"a", QString::fromUtf8("MacBook của Hương"), QString::fromUtf8("Dùng lần cuối 09:05 hôm nay"), false},
          {"b", QString::fromUtf8("iPad lớp 6A"), QString::fromUtf8("Dùng lần cuối 22:10 hôm qua"), true},
          {"c", QString::fromUtf8("Máy phòng GV"), QString::fromUtf8("Dùng lần cuối 07:00 ngày 15/9"), false},
          {"d", QString::fromUtf8("Điện thoại"), QString(), true}}},
        {"shared label used in the same minute: seconds, numbered by creation",
         {device(newer, "MacBook Air", "MACOS", at("2026-09-21T10:15:07+07:00")),
          device("e", "iPad", "IPADOS", at("2026-09-21T10:15:30+07:00")),
          device(older, "MacBook Air", "MACOS", at("2026-09-21T10:15:42+07:00"))},
         {{newer, QString::fromUtf8("MacBook Air · máy 2"),
           QString::fromUtf8("Dùng lần cuối 10:15:07 hôm nay · Vào lần đầu 19:02:03 ngày 10/9"), false},
          {"e", "iPad", QString::fromUtf8("Dùng lần cuối 10:15 hôm nay"), true},
          {older, QString::fromUtf8("MacBook Air · máy 1"),
           QString::fromUtf8("Dùng lần cuối 10:15:42 hôm nay · Vào lần đầu 08:30:15 ngày 1/9"), false}}},
        {"shared label in different minutes; an id without a creation time",
         {device(older, "Máy ở nhà", "MACOS", at("2026-09-20T21:00:59+07:00")),
          device("zz-not-a-uuid", "Máy ở nhà", "MACOS", std::nullopt)},
         {{older, QString::fromUtf8("Máy ở nhà · máy 1"),
           QString::fromUtf8("Dùng lần cuối 21:00 hôm qua · Vào lần đầu 08:30:15 ngày 1/9"), false},
          {"zz-not-a-uuid", QString::fromUtf8("Máy ở nhà · máy 2"), QString(), false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deviceRows(appTable(), c.devices, now), c.rows);
    }
}

TEST(DeviceList, TheStoreKeepsTheAnswersTicketAndDevices) {
    // The second device has no id and is dropped by limitDevices.
    const QJsonObject answer{{"ticket", "d-1"},
                             {"maxDevices", 2},
                             {"others", QJsonArray{QJsonObject{{"id", "x"}, {"label", "A"}, {"platform", "IPADOS"},
                                                               {"lastSeenAt", "2026-09-21T03:00:00Z"}},
                                                   QJsonObject{{"label", "no id"}}}}};
    const std::optional<frame::DeviceLimit> limit = deviceLimitOf(answer);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->ticket, "d-1");
    EXPECT_EQ(maxDevicesOf(answer), 2);
    EXPECT_EQ(limit->maxDevices, 2);
    EXPECT_EQ(limitDevices(limit->devices),
              (QList<LimitDevice>{{"x", "A", "IPADOS", at("2026-09-21T03:00:00Z")}}));
    // Without a ticket there is no data; a null answer gives limit 0.
    EXPECT_FALSE(deviceLimitOf(QJsonObject{{"others", QJsonArray{}}}));
    EXPECT_FALSE(deviceLimitOf(QJsonValue::Null));
    EXPECT_EQ(maxDevicesOf(QJsonValue::Null), 0);
}

} // namespace
} // namespace vl::signin
