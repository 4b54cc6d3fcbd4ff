/*
 * Defines the devices log category that the devices code logs through.
 */
#include "room/devices/device_log.h"

namespace vl::room {
Q_LOGGING_CATEGORY(lcDevices, "velinora.devices")
} // namespace vl::room
