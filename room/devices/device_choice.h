#pragma once
// Choosing among the devices of one kind: pure rules over device lists.
#include "room/devices/device_set.h"

#include <QList>
#include <optional>

namespace vl::room {

// The device marked default, else the first; none for an empty list.
std::optional<DeviceInfo> defaultOf(const QList<DeviceInfo>& devices);

struct DeviceChoice {
    std::optional<DeviceInfo> device;
    // A non-empty id was asked for and is not in the list.
    bool fellBack = false;
};

// The device with `id`; the default for an empty id or one that is not in the list.
DeviceChoice chooseFrom(const QList<DeviceInfo>& devices, const QString& id);

// The device after `currentId` in the list, wrapping; the first when `currentId` is not listed;
// none for an empty list.
std::optional<DeviceInfo> nextDevice(const QList<DeviceInfo>& devices, const QString& currentId);

// Whether a device with this id is in the list.
bool isListed(const QList<DeviceInfo>& devices, const QString& id);

} // namespace vl::room
