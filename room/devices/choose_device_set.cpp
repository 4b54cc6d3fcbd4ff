/*
 * Picks the device set from the environment. In builds where synthetic devices are not allowed,
 * the if constexpr means the variable is never read.
 */
#include "room/devices/choose_device_set.h"

#include "room/devices/device_log.h"
#include "room/devices/qt_device_set.h"
#include "room/devices/synthetic_device_set.h"

#include <QtGlobal>

namespace vl::room {

bool syntheticDevicesWanted(const QByteArray& value, bool allowed) { return allowed && value == "1"; }

ChosenDeviceSet chooseDeviceSet(TimerFactory& timers) {
    if constexpr (kSyntheticDevicesAllowed) {
        if (syntheticDevicesWanted(qgetenv(kSyntheticDevicesVariable))) {
            qCInfo(lcDevices).noquote() << "[devices] using the synthetic devices";
            auto synthetic = std::make_unique<SyntheticDeviceSet>(timers);
            // Taken before the move; moving the pointer keeps the same object, so both fields name
            // one set.
            SyntheticDeviceSet* controls = synthetic.get();
            return {std::move(synthetic), controls};
        }
    }
    return {std::make_unique<QtDeviceSet>(), nullptr};
}

} // namespace vl::room
