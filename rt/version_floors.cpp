/*
 * Keeps the highest admitted version per session; admit checks and raises it, forget clears it,
 * floorOf reads it.
 */
#include "rt/version_floors.h"

namespace vl::rt {

bool VersionFloors::admit(const RtMessage& message) {
    if (!message.hasSession() || !message.version) return true;
    if (message.type == QLatin1String("class.board_ui.changed")) return true;
    const auto it = floors_.constFind(message.sessionId);
    // Equal is not newer: 9 after 9 is dropped, and a drop leaves the floor as it was.
    if (it != floors_.constEnd() && !(*message.version > *it)) return false;
    floors_.insert(message.sessionId, *message.version);
    return true;
}

void VersionFloors::forget(const QString& sessionId) {
    floors_.remove(sessionId);
}

std::optional<double> VersionFloors::floorOf(const QString& sessionId) const {
    const auto it = floors_.constFind(sessionId);
    if (it == floors_.constEnd()) return std::nullopt;
    return *it;
}

} // namespace vl::rt
