#pragma once
// Timings and thresholds of the teacher's own devices: the preview before entering a class and the
// meter of the microphone.
#include <QSize>
#include <QtGlobal>

namespace vl::room {

// A device that has not answered an open this long may be waiting on a permission prompt.
inline constexpr qint64 kMediaOpenHintMs = 15'000;
// A microphone level at least this loud counts as heard.
inline constexpr double kMicVoiceLevel = 0.06;
// A microphone that is open and has not been heard this long is silent.
inline constexpr qint64 kMicSilentAfterMs = 6'000;
// The meter's level stream: one level per this many milliseconds of sound (20 a second).
inline constexpr int kMicLevelIntervalMs = 50;
// The meter shows this many bars; a level of kMeterFullLevel fills it.
inline constexpr int kMeterBars = 5;
inline constexpr double kMeterFullLevel = 0.35;

// The camera preview: the size and rate of the local video track.
inline constexpr QSize kPreviewSize{640, 360};
inline constexpr int kPreviewFps = 24;
// No preview runs faster than this.
inline constexpr int kMaxPreviewFps = 30;

// The key of a remembered speaker: this prefix and the output device's id (or "default").
inline constexpr char kSpeakerOkKeyPrefix[] = "velinora.edu.spkOk:";

} // namespace vl::room
