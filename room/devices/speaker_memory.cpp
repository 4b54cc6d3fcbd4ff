/*
 * Maps an output id to its stored key and reads, writes or removes the value "1" under it; every
 * empty id shares the one key ending in "default".
 */
#include "room/devices/speaker_memory.h"

#include "room/devices/device_constants.h"

namespace vl::room {

QString speakerOkKey(const QString& outputId) {
    return QLatin1String(kSpeakerOkKeyPrefix) + (outputId.isEmpty() ? QStringLiteral("default") : outputId);
}

bool SpeakerMemory::confirmed(const QString& outputId) const {
    // A missing key gives nullopt, which never equals "1", so an output that was never confirmed
    // reads as false.
    return values_.value(speakerOkKey(outputId)) == QStringLiteral("1");
}

void SpeakerMemory::remember(const QString& outputId) { values_.setValue(speakerOkKey(outputId), QStringLiteral("1")); }

void SpeakerMemory::forget(const QString& outputId) { values_.remove(speakerOkKey(outputId)); }

} // namespace vl::room
