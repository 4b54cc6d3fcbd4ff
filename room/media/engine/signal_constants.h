#pragma once
// Timings and fixed values of the signalling media room.
#include <QtGlobal>

#include <array>
#include <optional>

namespace vl::room {

// A connect without the server's join response after this fails.
inline constexpr qint64 kJoinTimeoutMs = 15'000;
// A dropped signalling connection is resumed within this window (the server keeps the
// participant this long), else the room is left.
inline constexpr qint64 kResumeWindowMs = 20'000;
// One resume attempt that neither opens nor fails in this time is abandoned.
inline constexpr qint64 kResumeAttemptTimeoutMs = 5'000;
// Waits before the resume attempts, by attempt number (the last repeats).
inline constexpr std::array<qint64, 6> kResumeDelaysMs{0, 300, 1'200, 2'700, 4'800, 7'000};
// A published track the server has not confirmed after this fails.
inline constexpr qint64 kPublishTimeoutMs = 10'000;
// Received video settings are sent together after the calls of one turn of the event loop.
inline constexpr qint64 kTrackSettingsFlushMs = 0;

// The local camera as published.
inline constexpr int kLocalVideoWidth = 640;
inline constexpr int kLocalVideoHeight = 360;

// Codes of the media client's own errors (MediaError::code).
enum MediaClientError : int {
    kNotConnected = 1,   // the room is not connected
    kNotAllowed = 2,     // the server does not let this participant publish that source
    kPublishTimeout = 3, // the server did not confirm the track
    kUnpublished = 4,    // the room was left before the track was published
};

// The wait before resume attempt `attempt` (0-based), or none when it would start after the window.
inline std::optional<qint64> resumeDelayMs(int attempt, qint64 elapsedMs) {
    const qint64 delay = kResumeDelaysMs[size_t(qBound(0, attempt, int(kResumeDelaysMs.size()) - 1))];
    if (elapsedMs + delay >= kResumeWindowMs) return std::nullopt;
    return delay;
}

} // namespace vl::room
