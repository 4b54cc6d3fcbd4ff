#pragma once
// Timings of the media room connection.
#include <QtGlobal>

namespace vl::room {

// Longest time the client may stay in reconnection before the room is left as lost.
inline constexpr qint64 kReconnectWindowMs = 60'000;
// Base interval of the token re-request loop; each wait is floor(base · (0.5 + r)).
inline constexpr qint64 kReconnectRetryMs = 3'000;
// One token request counts as a network failure after this (the request itself keeps running).
inline constexpr qint64 kRejoinAskTimeoutMs = 4'000;
// How far an outside connection-lost hint may move the lost moment back.
inline constexpr qint64 kLostHintLeadMs = 15'000;
// Safety check of the participant count.
inline constexpr qint64 kRosterSyncMs = 1'500;
// Receiver statistics sampling.
inline constexpr qint64 kQualitySampleMs = 2'000;
// A reconnection shorter than this while the network is up is not announced; the same time is
// the "just back online" window after the control channel returns.
inline constexpr qint64 kReconnectQuietMs = 8'000;
// After this application starts leaving, a closed data channel is not an error for this long.
inline constexpr qint64 kLeaveGraceMs = 10'000;

} // namespace vl::room
