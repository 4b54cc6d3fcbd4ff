#pragma once
// Log category of the media client ("velinora.room.media"): signalling states, reasons and
// identities, never tokens or the signalling addresses with their query.
#include <QLoggingCategory>

namespace vl::room {
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
} // namespace vl::room
