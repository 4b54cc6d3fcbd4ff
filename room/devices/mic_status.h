#pragma once
// The microphone's status in the preview before a class, as pure rules over monotonic time:
// `checking` while listening; `ok` once a level of at least 0.06 is heard (and it stays ok);
// `silent` when the open microphone has not been heard for 6 s (a louder level later still makes
// it ok); `pending` when the device has not answered the open for 15 s (a later answer replaces
// it); a device problem when the open failed or the device stopped (a vanished one is `none`).
#include "room/devices/media_problem.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vl::room {

enum class MicStatus { Checking, Ok, Silent, Pending, Blocked, None, Busy };

MicStatus micStatusOf(MediaProblem problem);
// "checking", "ok", "silent", "pending", "blocked", "none", "busy".
QString micStatusName(MicStatus status);
// Whether the microphone needs a fix (the teacher enters with it off): anything but ok or checking.
bool micNeedsFix(MicStatus status);

struct MicCheckState {
    MicStatus status = MicStatus::Checking;
    qint64 openedAskMs = 0;               // when the open was asked for
    std::optional<qint64> listeningSince; // when the device answered and the meter started
    bool failed = false;
};

// A new open (another device or another attempt) was asked for at `nowMs`.
MicCheckState micCheckStarted(qint64 nowMs);
// The device answered: the meter runs from `nowMs`.
void micOpened(MicCheckState& s, qint64 nowMs);
void micLevel(MicCheckState& s, double level);
// The open failed, or the open device stopped, with this platform error name.
void micFailed(MicCheckState& s, const QString& errorName);
// Time passed: applies the 15 s and 6 s rules at `nowMs`.
void micTimePassed(MicCheckState& s, qint64 nowMs);
// When micTimePassed() may next change something; none when nothing is waiting on time.
std::optional<qint64> micNextDueMs(const MicCheckState& s);

// The meter's bars for a level: round(level × 5 / 0.35), 0..5.
int meterBars(double level);

} // namespace vl::room
