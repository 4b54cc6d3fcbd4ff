#pragma once
// The signalling protocol's values in the media room's own terms.
#include "room/media/media_room.h"
#include "room/signal/signal_messages.h"

#include <optional>

namespace vl::room {

// Reasons this room has no name for (a telephony trunk, an agent, …) are Unknown.
DisconnectReason disconnectReasonFrom(signal::DisconnectReason reason);
ConnectionQuality connectionQualityFrom(signal::ConnectionQuality quality);
// None for a source this room does not show (unknown, a screen share's audio).
std::optional<TrackSource> trackSourceFrom(signal::TrackSource source);
signal::TrackSource signalTrackSource(TrackSource source);
// The reason's name for a log line ("duplicateIdentity", …).
const char* disconnectReasonName(DisconnectReason reason);

} // namespace vl::room
