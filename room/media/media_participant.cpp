/*
 * Finds a participant's publication by source and derives from it whether that source is on.
 */
#include "room/media/media_participant.h"

namespace vl::room {

const TrackPublication* RoomParticipant::publication(TrackSource source) const {
    for (const TrackPublication& p : publications)
        if (p.source == source) return &p;
    return nullptr;
}

bool RoomParticipant::isEnabled(TrackSource source) const {
    const TrackPublication* p = publication(source);
    return p && !p->muted;
}

} // namespace vl::room
