#pragma once
// Timings of connection quality: the own weak-network fallback, the sampling of received
// statistics and the network probe of the device check.
#include <QtGlobal>

namespace vl::room {

// Own connection poor for this long → only the main position's and the spotlight's video.
inline constexpr qint64 kPoorToAudioMs = 5'000;
// Still poor this long after that step → no received video at all.
inline constexpr qint64 kPoorToAllAudioMs = 10'000;
// 2–3 bars without a break for this long → all video again.
inline constexpr qint64 kGoodToRestoreMs = 10'000;
// How often the fallback looks at the own connection's level.
inline constexpr qint64 kFallbackEvaluateMs = 250;
// How long the "video paused" toast stays.
inline constexpr qint64 kWeakToastMs = 3'200;

// Receiver statistics are read this long after the previous round finished.
inline constexpr qint64 kQualitySampleMs = 2'000;

// The probe's test track is sent this long before its statistics are read.
inline constexpr qint64 kProbeSampleMs = 4'000;
// Without a test track, the wait for the server's first score of the probe connection.
inline constexpr qint64 kProbeWaitMs = 5'000;
// A test that has not finished this long after the test track was started counts as one bar.
inline constexpr qint64 kProbeLimitMs = 8'000;

// The probe's test track: grey noise, redrawn every 66 ms, captured at 15 fps, sent as a camera
// track without simulcast at no more than 200,000 bit/s and 15 fps.
struct ProbeTrackFormat {
    int width = 160;
    int height = 120;
    qint64 noiseEveryMs = 66;
    int captureFps = 15;
    int maxBitrate = 200'000;
    int maxFps = 15;
    bool simulcast = false;
};
inline constexpr ProbeTrackFormat kProbeTrack{};

} // namespace vl::room
