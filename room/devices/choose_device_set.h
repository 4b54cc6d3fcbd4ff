#pragma once
// Which device set the client runs with: the machine's own devices, or, in development builds
// started with VELINORA_SYNTHETIC_DEVICES=1, the synthetic ones (for demos, the tour and the
// automation on machines without a camera or a microphone). Release builds never read the
// variable.
#include "common/timer.h"
#include "room/devices/device_set.h"

#include <QByteArray>
#include <memory>

namespace vl::room {

class SyntheticDeviceSet;

inline constexpr char kSyntheticDevicesVariable[] = "VELINORA_SYNTHETIC_DEVICES";

#ifdef VELINORA_RELEASE_BUILD
inline constexpr bool kSyntheticDevicesAllowed = false;
#else
inline constexpr bool kSyntheticDevicesAllowed = true;
#endif

// Whether the variable's value asks for the synthetic devices: exactly "1", and only where allowed.
bool syntheticDevicesWanted(const QByteArray& value, bool allowed = kSyntheticDevicesAllowed);

struct ChosenDeviceSet {
    std::unique_ptr<DeviceSet> set;
    // The same set when it is the synthetic one (its controls), else null.
    SyntheticDeviceSet* synthetic = nullptr;
};

// Reads the variable (once, at start) and makes the set; `timers` drive the synthetic devices and
// must outlive the set.
ChosenDeviceSet chooseDeviceSet(TimerFactory& timers);

} // namespace vl::room
