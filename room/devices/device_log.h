#pragma once
// Log category of the teacher's own devices ("velinora.devices"). Lines name devices by id and
// name and carry the platform's error names; nothing here is secret.
#include <QLoggingCategory>

namespace vl::room {
Q_DECLARE_LOGGING_CATEGORY(lcDevices)
} // namespace vl::room
