#pragma once
// Network quality as the room shows it: one to three bars. The levels come from the media
// server's connection-quality score, from received packet loss, from a round-trip time or from
// the time a connection took to open; every rule that turns a measurement into bars lives here.
#include <QtGlobal>
#include <optional>

namespace vl::room {

// 3 bars (good), 2 (medium), 1 (weak). The value is the number of bars.
enum class NetLevel : quint8 { Weak = 1, Medium = 2, Good = 3 };

// The media server's connection-quality score of a participant.
enum class ServerQuality : quint8 { Unknown, Excellent, Good, Poor, Lost };

inline int bars(NetLevel level) { return static_cast<int>(level); }
inline NetLevel lower(NetLevel a, NetLevel b) { return bars(a) <= bars(b) ? a : b; }

// excellent → 3, good → 2, poor or lost → 1, unknown → none (the server has not scored).
std::optional<NetLevel> levelFromServer(ServerQuality quality);

// Loss against what arrived: total = lost + received; no packets → none (the caller keeps its
// previous estimate); lost ≤ 2 % of the total → 3, ≤ 8 % → 2, else 1. Exact at the boundaries.
std::optional<NetLevel> lossLevel(quint64 lost, quint64 received);

// Round-trip time: < 250 ms → 3, < 600 ms → 2, else 1.
NetLevel roundTripLevel(double roundTripMs);

// Time a probe connection took to open: < 1,500 ms → 3, < 4,000 ms → 2, else 1.
NetLevel connectTimeLevel(qint64 connectMs);

} // namespace vl::room
