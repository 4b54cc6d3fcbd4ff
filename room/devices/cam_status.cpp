/*
 * Pure transition functions over CamCheckState. Callers pass in the monotonic time, so the rules
 * can be tested without clocks or devices.
 */
#include "room/devices/cam_status.h"

#include "room/devices/device_constants.h"

namespace vl::room {

CamStatus camStatusOf(MediaProblem problem) {
    switch (problem) {
    case MediaProblem::Blocked: return CamStatus::Blocked;
    case MediaProblem::None: return CamStatus::None;
    case MediaProblem::Busy: return CamStatus::Busy;
    }
    // Reached only for a value outside the enumerators, which is then treated as busy.
    return CamStatus::Busy;
}

QString camStatusName(CamStatus status) {
    switch (status) {
    case CamStatus::Opening: return QStringLiteral("opening");
    case CamStatus::Ok: return QStringLiteral("ok");
    case CamStatus::Off: return QStringLiteral("off");
    case CamStatus::Pending: return QStringLiteral("pending");
    case CamStatus::Blocked: return QStringLiteral("blocked");
    case CamStatus::None: return QStringLiteral("none");
    case CamStatus::Busy: return QStringLiteral("busy");
    }
    return {};
}

CamCheckState camCheckStarted(qint64 nowMs) { return {CamStatus::Opening, nowMs}; }

void camFirstFrame(CamCheckState& s) {
    // A frame only promotes Opening or Pending to Ok; it never clears Off or a device problem.
    if (s.status == CamStatus::Opening || s.status == CamStatus::Pending) s.status = CamStatus::Ok;
}

void camFailed(CamCheckState& s, const QString& errorName) {
    // A failure that arrives after switch-off is ignored, so Off stays Off.
    if (s.status == CamStatus::Off) return;
    s.status = camStatusOf(mediaProblemOf(errorName));
}

void camSwitchedOff(CamCheckState& s) { s.status = CamStatus::Off; }

void camTimePassed(CamCheckState& s, qint64 nowMs) {
    // The deadline is inclusive: opened at 1000, the status is still Opening at 15999 and becomes
    // Pending at 16000.
    if (s.status == CamStatus::Opening && nowMs - s.openedAskMs >= kMediaOpenHintMs) s.status = CamStatus::Pending;
}

std::optional<qint64> camNextDueMs(const CamCheckState& s) {
    // Only Opening has a deadline; any other status lets the caller stop its timer.
    if (s.status != CamStatus::Opening) return std::nullopt;
    return s.openedAskMs + kMediaOpenHintMs;
}

} // namespace vl::room
