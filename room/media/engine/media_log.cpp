/*
 * Defines the media client's log category, used through lcMedia.
 */
#include "room/media/engine/media_log.h"

namespace vl::room {
Q_LOGGING_CATEGORY(lcMedia, "velinora.room.media")
} // namespace vl::room
