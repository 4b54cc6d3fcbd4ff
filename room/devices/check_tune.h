#pragma once
// The speaker check's tune: four triangle-wave notes (C5, E5, G5, C6), one every 0.45 s starting
// 50 ms in, each rising to a gain of 0.25 in 30 ms and decaying exponentially to 0.001 by 0.42 s
// after its start; two seconds in all.
#include <QAudioFormat>
#include <QByteArray>
#include <array>
#include <vector>

namespace vl::room {

inline constexpr std::array<double, 4> kTuneNotesHz{523.25, 659.25, 783.99, 1046.5};
inline constexpr double kTuneFirstNoteS = 0.05;
inline constexpr double kTuneNoteSpacingS = 0.45;
inline constexpr double kTuneAttackS = 0.03;
inline constexpr double kTuneNoteLengthS = 0.42;
inline constexpr double kTunePeakGain = 0.25;
inline constexpr double kTuneEndGain = 0.001;
inline constexpr double kTuneLengthS = 2.0;
inline constexpr qint64 kTuneLengthMs = 2'000;

// The tune as mono samples in -1..1 at `sampleRate`.
std::vector<float> renderCheckTune(int sampleRate);

// Mono samples in -1..1 encoded in `format` (each sample copied to every channel); empty for a
// sample format this cannot write.
QByteArray encodePcm(const std::vector<float>& samples, const QAudioFormat& format);

} // namespace vl::room
