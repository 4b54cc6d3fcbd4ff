#pragma once
// The camera's status in the preview before a class, as pure rules over monotonic time: `off`
// while the camera is switched off; `opening` until the first frame arrives, then `ok`; `pending`
// when no frame came for 15 s (a later frame replaces it); a device problem when the open failed
// or the camera stopped (a vanished one is `none`).
#include "room/devices/media_problem.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vl::room {

enum class CamStatus { Opening, Ok, Off, Pending, Blocked, None, Busy };

CamStatus camStatusOf(MediaProblem problem);
// "opening", "ok", "off", "pending", "blocked", "none", "busy".
QString camStatusName(CamStatus status);
// Whether the camera works (what a join sends as camOn, with the preference).
inline bool camWorking(CamStatus status) { return status == CamStatus::Ok; }

struct CamCheckState {
    CamStatus status = CamStatus::Off;
    qint64 openedAskMs = 0;
};

CamCheckState camCheckStarted(qint64 nowMs);
void camFirstFrame(CamCheckState& s);
void camFailed(CamCheckState& s, const QString& errorName);
void camSwitchedOff(CamCheckState& s);
void camTimePassed(CamCheckState& s, qint64 nowMs);
std::optional<qint64> camNextDueMs(const CamCheckState& s);

} // namespace vl::room
