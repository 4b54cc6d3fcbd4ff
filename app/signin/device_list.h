#pragma once
// The device-limit list: the devices of a sign-in result as the store keeps them, and the rows the
// screen shows for them (titles numbered within a shared label, "last used" and "first signed in"
// notes in the school's time zone).
#include "app/frame/app_store.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace vl { class TextTable; }

namespace vl::signin {

// The device-limit data of a sign-in result (`deviceLimit` of the answer) as the store keeps it:
// the ticket and the other devices in the server's order. None without a ticket.
std::optional<frame::DeviceLimit> deviceLimitOf(const QJsonValue& deviceLimit);

// The account's limit (`maxDevices`), or 0 when the answer has none.
int maxDevicesOf(const QJsonValue& deviceLimit);

struct LimitDevice {
    QString id;
    QString label;
    QString platform;                 // DevicePlatform
    std::optional<qint64> lastSeenMs;  // none when the server has not seen it yet

    bool operator==(const LimitDevice&) const = default;
};

// The store's device list read back; entries without an id are skipped.
QList<LimitDevice> limitDevices(const QVariantList& devices);

// The creation time of a version-7 UUID (its first 48 bits are Unix milliseconds); none for an id
// of another form.
std::optional<qint64> deviceCreatedMs(const QString& id);

struct DeviceRow {
    QString id;
    QString title;  // the label; "{{label}} · máy {{n}}" when several devices share it
    QString note;   // "Dùng lần cuối …", with " · Vào lần đầu …" for devices that share a label
    bool tablet = false;

    bool operator==(const DeviceRow&) const = default;
};

// The rows of the other devices, in the server's order. Devices sharing a label are numbered from
// 1 in ascending order of their ids (time-ordered, so the numbers hold when the list reorders).
// Times are "HH:mm", with seconds when another device of the same label was last used in the same
// minute; creation times always carry seconds.
QList<DeviceRow> deviceRows(const TextTable& texts, const QList<LimitDevice>& devices, qint64 nowMs);

// "{{time}} hôm nay", "{{time}} hôm qua" or "{{time}} ngày d/m", in the school's time zone.
QString whenText(const TextTable& texts, qint64 ms, qint64 nowMs, bool withSeconds);

} // namespace vl::signin
