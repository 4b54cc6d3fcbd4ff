#pragma once
// The own weak-network fallback: when the teacher's own connection stays poor, received video is
// given up step by step so that audio survives, and it all comes back after a stretch of good
// connection. Audio is never given up, and no one's camera is switched off on the sending side.
//
//   level 0: all received video
//   level 1: only the video of the person on the main position and of the spotlighted student
//   level 2: no received video
//
// Evaluated on a steady beat from the own participant's level; a beat without a score changes
// nothing.
#include "room/quality/net_level.h"

#include <QString>
#include <optional>

namespace vl::room {

struct FallbackState {
    int level = 0;                    // 0, 1 or 2
    std::optional<qint64> poorSince;  // start of the current run of 1-bar beats
    std::optional<qint64> goodSince;  // start of the current run of 2–3-bar beats
    std::optional<qint64> levelSince; // when `level` was last changed

    bool operator==(const FallbackState&) const = default;
};

struct FallbackStep {
    FallbackState next;
    bool toast = false;  // the level just left 0: show the "video paused" toast once
};

// One beat at `nowMs` (a monotonic time) with the own connection's level, or none.
//   poor (1 bar): at level 0 after 5 s of poor → 1; at level 1, 10 s after entering it and still
//                 poor → 2.
//   good (2–3):   at level 1 or 2 after 10 s of good → 0.
FallbackStep fallbackBeat(const FallbackState& state, qint64 nowMs, std::optional<NetLevel> own);

// Who is on show besides the tiles: the own identity and the identities whose video level 1
// keeps (the main position, the spotlighted student; empty when there is none).
struct VideoFocus {
    QString own;
    QString main;
    QString spotlight;
};

// Whether the camera video of `identity` is received at this fallback level. The own tile always
// shows its own camera.
bool fallbackReceivesVideo(int level, const QString& identity, const VideoFocus& focus);

// A tile whose camera is on but whose video this rule does not receive shows "Chỉ còn tiếng".
bool fallbackAudioOnly(int level, const QString& identity, bool cameraOn, const VideoFocus& focus);

} // namespace vl::room
