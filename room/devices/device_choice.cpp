/*
 * Picks devices from one kind's list by scanning it in list order. chooseFrom falls back to
 * defaultOf, and defaultOf falls back to the first entry.
 */
#include "room/devices/device_choice.h"

namespace vl::room {

std::optional<DeviceInfo> defaultOf(const QList<DeviceInfo>& devices) {
    if (devices.isEmpty()) return std::nullopt;
    for (const DeviceInfo& d : devices)
        if (d.isDefault) return d;
    return devices.first();
}

DeviceChoice chooseFrom(const QList<DeviceInfo>& devices, const QString& id) {
    if (!id.isEmpty()) {
        for (const DeviceInfo& d : devices)
            if (d.id == id) return {d, false};
    }
    // Reached for an empty id or an unmatched one. Only a non-empty unmatched id sets fellBack, so
    // an empty list with id "a" gives no device and fellBack true.
    return {defaultOf(devices), !id.isEmpty()};
}

std::optional<DeviceInfo> nextDevice(const QList<DeviceInfo>& devices, const QString& currentId) {
    if (devices.isEmpty()) return std::nullopt;
    for (qsizetype i = 0; i < devices.size(); ++i)
        if (devices[i].id == currentId) return devices[(i + 1) % devices.size()];
    return devices.first();
}

bool isListed(const QList<DeviceInfo>& devices, const QString& id) {
    for (const DeviceInfo& d : devices)
        if (d.id == id) return true;
    return false;
}

} // namespace vl::room
