#pragma once
// Size limits of the collaboration protocol, as constants and checks. Kilobytes are binary.
#include "board/proto/schema.h"

#include <cstddef>
#include <cstdint>

namespace vl::board::proto {

inline constexpr std::size_t kMaxOpBytes = 16 * 1024;         // one encoded Op
inline constexpr std::size_t kMaxStrokePiecePoints = 600;     // one piece of a long ink stroke
inline constexpr std::size_t kMaxLiveFrameBytes = 2 * 1024;   // one encoded live ClientFrame
// Receiving side: no frame or body beyond these is parsed at all.
inline constexpr std::size_t kMaxServerFrameBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxHttpBodyBytes = 64 * 1024 * 1024;

inline constexpr int kMaxPages = 50;
inline constexpr int kMaxTextChars = 2000;   // committed text box content
inline constexpr int kMaxDraftChars = 500;   // TextDraft cut

// TransformObjects limits.
inline constexpr int kMaxTransformIds = 300;
inline constexpr std::int64_t kMaxTransformLinear = 50'000'000;  // |a|, |b|, |c|, |d|
inline constexpr std::int64_t kMaxTransformOffset = 1'000'000;   // |e|, |f|
inline constexpr std::uint32_t kMinTransformScale = 50'000;
inline constexpr std::uint32_t kMaxTransformScale = 50'000'000;

inline bool opSizeFits(std::size_t bytes) { return bytes <= kMaxOpBytes; }
inline bool strokePieceFits(std::size_t points) { return points <= kMaxStrokePiecePoints; }
inline bool liveFrameFits(std::size_t bytes) { return bytes <= kMaxLiveFrameBytes; }

bool opFits(const pb::Op& op);
bool transformWithinLimits(const pb::TransformObjects& t);

} // namespace vl::board::proto
