#pragma once
// Log category of the media room ("velinora.room"). Lines name states, reasons and identities,
// never tokens or signed addresses.
#include <QLoggingCategory>

namespace vl::room {
Q_DECLARE_LOGGING_CATEGORY(lcRoom)
} // namespace vl::room
