#pragma once
// Timings and limits of the control channel and of the re-reads its notices trigger.
#include <QtGlobal>

namespace vl::rt {

// The channel's own protocol name, offered after "bearer.<token>".
inline constexpr char kRtProtocol[] = "velinora.rt.v1";

// Keep-alive periods: ordinary connections, and the main teacher's (the server closes a host
// connection that stays silent for more than 5 s).
inline constexpr qint64 kPingMs = 25'000;
inline constexpr qint64 kHostPingMs = 2'000;

// Reconnection back-off cap (equal jitter: attempt n ≥ 2 waits b/2 + r·b/2, b = min(cap, 1000·2^(n−1))).
inline constexpr qint64 kReconnectCapMs = 8'000;
inline constexpr qint64 kFirstRetrySpreadMs = 1'000;

// A connection attempt that is not open after this long is abandoned and retried.
inline constexpr qint64 kDialTimeoutMs = 15'000;

// Largest server frame accepted, in UTF-8 bytes.
inline constexpr qsizetype kMaxFrameBytes = 64 * 1024;

// Per-screen session channel.
inline constexpr qint64 kConnectGraceMs = 5'000;
inline constexpr qint64 kResyncSpreadMs = 2'000;
inline constexpr qint64 kPollMs = 10'000;
inline constexpr qint64 kFirstPollMs = 5'000;
inline constexpr qint64 kFirstPollSpreadMs = 5'000;

// Pacing of re-reads.
inline constexpr qint64 kRtSpreadMs = 500;
inline constexpr qint64 kFastPollMs = 10'000;
inline constexpr qint64 kSafePollMs = 60'000;
inline constexpr qint64 kSafePollJitterMs = 15'000;

// Teacher room polling.
inline constexpr qint64 kStudentsPanelPollMs = 8'000;
inline constexpr qint64 kWorksGridPollMs = 10'000;
inline constexpr qint64 kCommandSettleMs = 600;

// Close codes.
inline constexpr int kCloseNormal = 1000;
inline constexpr int kCloseSessionInvalid = 4401;

} // namespace vl::rt
