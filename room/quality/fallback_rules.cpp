/*
 * Steps the own-network fallback level on each beat, and answers for each tile whether its camera
 * video is received at a level. fallbackBeat works on a copy of the state and returns it with a
 * toast flag, leaving the input untouched.
 */
#include "room/quality/fallback_rules.h"

#include "room/quality/quality_constants.h"

namespace vl::room {
namespace {

void setFallbackLevel(FallbackState& s, int level, qint64 nowMs) {
    s.level = level;
    s.levelSince = nowMs;
}

} // namespace

FallbackStep fallbackBeat(const FallbackState& state, qint64 nowMs, std::optional<NetLevel> own) {
    FallbackStep step{state, false};
    // A beat without a score keeps every timer as it is.
    if (!own) return step;
    FallbackState& s = step.next;
    if (*own == NetLevel::Weak) {
        s.goodSince.reset();
        // poorSince marks the start of the weak run and is kept across beats; any other beat
        // resets it.
        if (!s.poorSince) s.poorSince = nowMs;
        if (s.level == 0 && nowMs - *s.poorSince >= kPoorToAudioMs) {
            setFallbackLevel(s, 1, nowMs);
            step.toast = true;
        } else if (s.level == 1 && s.levelSince && nowMs - *s.levelSince >= kPoorToAllAudioMs) {
            setFallbackLevel(s, 2, nowMs);
        }
    } else {
        s.poorSince.reset();
        if (!s.goodSince) s.goodSince = nowMs;
        // Restoring goes straight to 0 from level 1 or 2.
        if (s.level > 0 && nowMs - *s.goodSince >= kGoodToRestoreMs) setFallbackLevel(s, 0, nowMs);
    }
    return step;
}

bool fallbackReceivesVideo(int level, const QString& identity, const VideoFocus& focus) {
    // The own identity is checked first, so it is received at every level; an empty own never
    // matches.
    if (!focus.own.isEmpty() && identity == focus.own) return true;
    switch (level) {
    case 0: return true;
    // An empty identity is excluded, so an empty main or spotlight cannot match it.
    case 1: return !identity.isEmpty() && (identity == focus.main || identity == focus.spotlight);
    default: return false;
    }
}

bool fallbackAudioOnly(int level, const QString& identity, bool cameraOn, const VideoFocus& focus) {
    return cameraOn && !fallbackReceivesVideo(level, identity, focus);
}

} // namespace vl::room
