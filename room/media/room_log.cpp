/*
 * Defines the room log category declared in the header.
 */
#include "room/media/room_log.h"

namespace vl::room {
Q_LOGGING_CATEGORY(lcRoom, "velinora.room")
} // namespace vl::room
