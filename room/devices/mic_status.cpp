/*
 * Keeps the microphone check as plain values updated by free functions. micCheckStarted gives a
 * Checking state stamped with the time the open was asked for. micOpened records when the device
 * answered, micLevel promotes to Ok, and micTimePassed turns a waiting Checking into Pending or
 * Silent. micFailed latches a device problem, and micNextDueMs tells the caller when to call
 * micTimePassed next. Once failed is set, every update except micFailed returns early, so a
 * failure status is final for that state.
 */
#include "room/devices/mic_status.h"

#include "room/devices/device_constants.h"

#include <algorithm>
#include <cmath>

namespace vl::room {

MicStatus micStatusOf(MediaProblem problem) {
    switch (problem) {
    case MediaProblem::Blocked: return MicStatus::Blocked;
    case MediaProblem::None: return MicStatus::None;
    case MediaProblem::Busy: return MicStatus::Busy;
    }
    // Reached only for a value outside the three listed enumerators, which is read as Busy.
    return MicStatus::Busy;
}

QString micStatusName(MicStatus status) {
    switch (status) {
    case MicStatus::Checking: return QStringLiteral("checking");
    case MicStatus::Ok: return QStringLiteral("ok");
    case MicStatus::Silent: return QStringLiteral("silent");
    case MicStatus::Pending: return QStringLiteral("pending");
    case MicStatus::Blocked: return QStringLiteral("blocked");
    case MicStatus::None: return QStringLiteral("none");
    case MicStatus::Busy: return QStringLiteral("busy");
    }
    return {};
}

// Pending, Silent and the three device problems all count; a check still running does not.
bool micNeedsFix(MicStatus status) { return status != MicStatus::Ok && status != MicStatus::Checking; }

MicCheckState micCheckStarted(qint64 nowMs) {
    MicCheckState s;
    s.openedAskMs = nowMs;
    return s;
}

void micOpened(MicCheckState& s, qint64 nowMs) {
    // A second answer is ignored, so the first start stays the base of the silence timer.
    if (s.failed || s.listeningSince) return;
    s.listeningSince = nowMs;
    // A late answer clears Pending, and silence is then timed from this answer.
    if (s.status == MicStatus::Pending) s.status = MicStatus::Checking;
}

void micLevel(MicCheckState& s, double level) {
    // Levels that arrive before the device answered never count.
    if (s.failed || !s.listeningSince) return;
    if (level >= kMicVoiceLevel && (s.status == MicStatus::Checking || s.status == MicStatus::Silent))
        s.status = MicStatus::Ok;
}

void micFailed(MicCheckState& s, const QString& errorName) {
    s.failed = true;
    s.status = micStatusOf(mediaProblemOf(errorName));
}

void micTimePassed(MicCheckState& s, qint64 nowMs) {
    // Only a waiting Checking depends on time; Ok, Silent and Pending are never changed here.
    if (s.failed || s.status != MicStatus::Checking) return;
    if (!s.listeningSince) {
        // Asked at 1000 ms with no answer: the first call at or after 1000 + kMediaOpenHintMs
        // gives Pending.
        if (nowMs - s.openedAskMs >= kMediaOpenHintMs) s.status = MicStatus::Pending;
    } else if (nowMs - *s.listeningSince >= kMicSilentAfterMs) {
        s.status = MicStatus::Silent;
    }
}

std::optional<qint64> micNextDueMs(const MicCheckState& s) {
    if (s.failed || s.status != MicStatus::Checking) return std::nullopt;
    // The same moments micTimePassed tests. For example, listening since 3000 ms gives 3000 +
    // kMicSilentAfterMs, and a call at that time turns the status Silent.
    if (!s.listeningSince) return s.openedAskMs + kMediaOpenHintMs;
    return *s.listeningSince + kMicSilentAfterMs;
}

int meterBars(double level) {
    // NaN or infinity shows no bars instead of reaching lround.
    if (!std::isfinite(level)) return 0;
    // A level equal to kMeterFullLevel gives all kMeterBars, half of it gives round(kMeterBars /
    // 2), anything louder is capped, and a negative level gives 0.
    return std::clamp(int(std::lround(level * kMeterBars / kMeterFullLevel)), 0, kMeterBars);
}

} // namespace vl::room
