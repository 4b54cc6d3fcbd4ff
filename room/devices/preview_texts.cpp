/*
 * Maps each microphone and camera status to the key of its preview line; the texts for the keys
 * are looked up elsewhere.
 */
#include "room/devices/preview_texts.h"

namespace vl::room {

QString micStatusTextKey(MicStatus status) {
    switch (status) {
    case MicStatus::Checking: return QStringLiteral("micChecking");
    case MicStatus::Ok: return QStringLiteral("micOk");
    // A silent microphone uses the general error key, not one of its own.
    case MicStatus::Silent: return QStringLiteral("micErr");
    case MicStatus::Pending: return QStringLiteral("micPending");
    case MicStatus::Blocked: return QStringLiteral("micBlocked");
    case MicStatus::None: return QStringLiteral("micNone");
    case MicStatus::Busy: return QStringLiteral("micBusy");
    }
    // A value outside the enum gets an empty key.
    return {};
}

QString camStatusTextKey(CamStatus status) {
    switch (status) {
    case CamStatus::Opening: return QStringLiteral("camOpening");
    case CamStatus::Ok: return QStringLiteral("camOk");
    // Off gives an empty key, the same as a value outside the enum.
    case CamStatus::Off: return {};
    case CamStatus::Pending: return QStringLiteral("camPending");
    case CamStatus::Blocked: return QStringLiteral("camBlocked");
    case CamStatus::None: return QStringLiteral("camNone");
    case CamStatus::Busy: return QStringLiteral("camBusy");
    }
    return {};
}

} // namespace vl::room
