#pragma once
// The synthetic media plane's figures: what a received track would carry on a real network.
#include <QtGlobal>

namespace vl::room {

// Opus in 20 ms packets.
inline constexpr double kAudioPacketsPerSecond = 50;
inline constexpr int kAudioPacketBytes = 100;
// 15 frames per second, about three packets each.
inline constexpr double kVideoFramesPerSecond = 15;
inline constexpr double kVideoPacketsPerSecond = 45;
inline constexpr int kVideoPacketBytes = 1'100;
// Frames are drawn on this tick (15 per second).
inline constexpr qint64 kFrameIntervalMs = 67;
// A speaking level counts for this long after its message (they come every 100 ms).
inline constexpr qint64 kLevelHoldMs = 300;
// Frames are drawn at the size the sink asks for, within these bounds.
inline constexpr int kMinFrameSide = 16;
inline constexpr int kMaxFrameWidth = 1'280;
inline constexpr int kMaxFrameHeight = 720;

} // namespace vl::room
