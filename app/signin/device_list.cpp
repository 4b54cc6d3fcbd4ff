/*
 * Turns the server's device-limit answer into the store's form, and that into the screen's rows.
 * deviceLimitOf and maxDevicesOf read the JSON, and limitDevices reads the stored variant list
 * back into typed devices. deviceRows builds each row's title and note, using deviceCreatedMs for
 * version-7 ids and whenText for times in the school's zone. Rows keep the input order; only
 * titles and notes look across devices.
 */
#include "app/signin/device_list.h"

#include "common/school_time.h"
#include "text/text_table.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>
#include <algorithm>

namespace vl::signin {
namespace {

// Last-used times are bucketed into whole minutes since the epoch for the same-minute check.
constexpr qint64 kMinuteMs = 60'000;

// Lowercase only; deviceCreatedMs lowercases the id first.
bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

} // namespace

std::optional<frame::DeviceLimit> deviceLimitOf(const QJsonValue& deviceLimit) {
    const QJsonObject limit = deviceLimit.toObject();
    const QString ticket = limit.value(QStringLiteral("ticket")).toString();
    // An answer without a ticket gives nothing, even when it lists devices.
    if (ticket.isEmpty()) return std::nullopt;
    frame::DeviceLimit data;
    data.ticket = ticket;
    // A missing others field gives an empty list.
    data.devices = limit.value(QStringLiteral("others")).toArray().toVariantList();
    data.maxDevices = maxDevicesOf(deviceLimit);
    return data;
}

int maxDevicesOf(const QJsonValue& deviceLimit) {
    // A missing, non-numeric or negative value gives 0.
    return std::max(0, deviceLimit.toObject().value(QStringLiteral("maxDevices")).toInt());
}

QList<LimitDevice> limitDevices(const QVariantList& devices) {
    QList<LimitDevice> list;
    for (const QVariant& entry : devices) {
        const QVariantMap device = entry.toMap();
        LimitDevice item;
        item.id = device.value(QStringLiteral("id")).toString();
        // Entries without an id are dropped and so never become rows.
        if (item.id.isEmpty()) continue;
        item.label = device.value(QStringLiteral("label")).toString();
        item.platform = device.value(QStringLiteral("platform")).toString();
        item.lastSeenMs = parseServerTime(device.value(QStringLiteral("lastSeenAt")).toString());
        list.append(item);
    }
    return list;
}

std::optional<qint64> deviceCreatedMs(const QString& id) {
    const QString text = id.toLower();
    // 32 hex digits plus four dashes.
    if (text.size() != 36) return std::nullopt;
    for (int i = 0; i < text.size(); ++i) {
        // Dashes at 8, 13, 18 and 23; every other character must be a hex digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != QLatin1Char('-') : !isHex(text[i])) return std::nullopt;
    }
    if (text[14] != QLatin1Char('7')) return std::nullopt;                     // version 7
    if (!QStringLiteral("89ab").contains(text[19])) return std::nullopt;      // RFC 4122 variant
    bool ok = false;
    // The first 8 and next 4 hex digits, 48 bits in all, are read as one number of milliseconds.
    const qint64 ms = (text.left(8) + text.mid(9, 4)).toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(ms) : std::nullopt;
}

QString whenText(const TextTable& texts, qint64 ms, qint64 nowMs, bool withSeconds) {
    const QDateTime at = schoolDateTime(ms);
    // Both times are taken in the school's zone, so "today" follows the school's calendar day, not
    // UTC's.
    const QDate today = schoolDateTime(nowMs).date();
    const QString time = at.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    if (at.date() == today) return texts.t(QStringLiteral("deviceLimit.whenToday"), {{QStringLiteral("time"), time}});
    if (at.date() == today.addDays(-1))
        return texts.t(QStringLiteral("deviceLimit.whenYesterday"), {{QStringLiteral("time"), time}});
    // Day and month without zero padding or year, e.g. 3/12.
    const QString date = QStringLiteral("%1/%2").arg(at.date().day()).arg(at.date().month());
    return texts.t(QStringLiteral("deviceLimit.whenDate"), {{QStringLiteral("time"), time}, {QStringLiteral("date"), date}});
}

QList<DeviceRow> deviceRows(const TextTable& texts, const QList<LimitDevice>& devices, qint64 nowMs) {
    // Same-label groups are built first so each row can see its siblings.
    QHash<QString, QList<int>> byLabel;  // label -> indexes of its devices
    for (int i = 0; i < devices.size(); ++i) byLabel[devices[i].label].append(i);

    QList<DeviceRow> rows;
    for (int i = 0; i < devices.size(); ++i) {
        const LimitDevice& device = devices[i];
        const QList<int>& sameLabel = byLabel.value(device.label);
        const bool shared = sameLabel.size() > 1;

        DeviceRow row;
        row.id = device.id;
        row.tablet = device.platform == QLatin1String("IPADOS") || device.platform == QLatin1String("ANDROID");
        row.title = device.label;
        bool sameMinute = false;
        if (shared) {
            // The rank among same-label devices by lowercased id: for ids x < y sharing a label, x
            // gets n 1 (no smaller id) and y gets 2.
            const int n = 1 + int(std::count_if(sameLabel.begin(), sameLabel.end(), [&](int other) {
                              return devices[other].id.toLower() < device.id.toLower();
                          }));
            row.title = texts.t(QStringLiteral("deviceTitleNumbered"),
                                {{QStringLiteral("label"), device.label}, {QStringLiteral("n"), n}});
            if (device.lastSeenMs) {
                // Only siblings with a known last use count; e.g. 10:15:07 and 10:15:42 fall in
                // the same minute, so both show seconds.
                const qint64 minute = *device.lastSeenMs / kMinuteMs;
                sameMinute = std::any_of(sameLabel.begin(), sameLabel.end(), [&](int other) {
                    return other != i && devices[other].lastSeenMs && *devices[other].lastSeenMs / kMinuteMs == minute;
                });
            }
        }

        QStringList notes;
        if (device.lastSeenMs)
            notes << texts.t(QStringLiteral("deviceLimit.lastSeen"),
                             {{QStringLiteral("when"), whenText(texts, *device.lastSeenMs, nowMs, sameMinute)}});
        // First-signed-in notes appear only for shared labels, and only when the id is a version-7
        // UUID.
        if (shared)
            if (const auto created = deviceCreatedMs(device.id))
                notes << texts.t(QStringLiteral("deviceLimit.firstSeen"),
                                 {{QStringLiteral("when"), whenText(texts, *created, nowMs, true)}});
        // Empty when the device has neither a last use nor a creation time.
        row.note = notes.join(QStringLiteral(" · "));
        rows.append(row);
    }
    return rows;
}

} // namespace vl::signin
