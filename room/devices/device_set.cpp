/*
 * Implements DeviceSet's non-virtual members on top of the subclass's devices() list. Default and
 * choice go through the pure rules of device_choice, and a fallback from a missing id is logged
 * once per kind and id.
 */
#include "room/devices/device_set.h"

#include "room/devices/device_choice.h"
#include "room/devices/device_log.h"

namespace vl::room {

DeviceError deviceGoneError() {
    return {QStringLiteral("NotFoundError"), QStringLiteral("the device is not connected")};
}

DeviceSet::DeviceSet(QObject* parent) : QObject(parent) {}

DeviceSet::~DeviceSet() = default;

std::optional<DeviceInfo> DeviceSet::defaultDevice(DeviceKind kind) const { return defaultOf(devices(kind)); }

std::optional<DeviceInfo> DeviceSet::choose(DeviceKind kind, const QString& id) {
    const QList<DeviceInfo> list = devices(kind);
    const DeviceChoice choice = chooseFrom(list, id);
    if (choice.fellBack) {
        // Joining kind and id, e.g. "microphone/headset", lets the same id of another kind log on
        // its own.
        const QString key = deviceKindName(kind) + QLatin1Char('/') + id;
        // loggedFallbacks_ is never cleared, so an id that vanishes, returns and vanishes again is
        // logged only the first time for this set.
        if (!loggedFallbacks_.contains(key)) {
            loggedFallbacks_.insert(key);
            qCInfo(lcDevices).noquote() << "[devices]" << deviceKindName(kind) << id
                                        << "is not connected; using"
                                        << (choice.device ? choice.device->id : QStringLiteral("nothing"));
        }
    }
    // Returns no device when the kind's list is empty, whatever the id.
    return choice.device;
}

QString deviceKindName(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Camera: return QStringLiteral("camera");
    case DeviceKind::Microphone: return QStringLiteral("microphone");
    case DeviceKind::Speaker: return QStringLiteral("speaker");
    }
    // Reached only for a value outside the three enumerators; gives an empty name.
    return {};
}

} // namespace vl::room
