/*
 * Demotes one expected message, the publisher data channel closing, to debug while a leave is
 * recent; every other message stays an error.
 */
#include "room/media/client_error_level.h"

#include "room/media/room_constants.h"

namespace vl::room {

ClientErrorLevel clientErrorLevel(const QString& message, std::optional<qint64> leaveStartedMs, qint64 nowMs) {
    // A clock earlier than the leave start counts as not leaving; with a start at 50'000, now
    // 59'999 is still inside the 10 s grace and 60'000 is not.
    const bool leaving = leaveStartedMs && nowMs >= *leaveStartedMs && nowMs - *leaveStartedMs < kLeaveGraceMs;
    const bool channelClosed = message.contains(QLatin1String("publisher data channel"), Qt::CaseInsensitive) &&
                               message.contains(QLatin1String("closed unexpectedly"), Qt::CaseInsensitive);
    return leaving && channelClosed ? ClientErrorLevel::Debug : ClientErrorLevel::Error;
}

} // namespace vl::room
