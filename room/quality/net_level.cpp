#include "room/quality/net_level.h"

namespace vl::room {

std::optional<NetLevel> levelFromServer(ServerQuality quality) {
    switch (quality) {
    case ServerQuality::Excellent: return NetLevel::Good;
    case ServerQuality::Good: return NetLevel::Medium;
    case ServerQuality::Poor:
    case ServerQuality::Lost: return NetLevel::Weak;
    case ServerQuality::Unknown: break;
    }
    return std::nullopt;
}

std::optional<NetLevel> lossLevel(quint64 lost, quint64 received) {
    // Counters are far below 2^57, so the products cannot overflow; integer sums keep 2 % and 8 %
    // exact where a floating ratio would round either way.
    const quint64 total = lost + received;
    if (total == 0) return std::nullopt;
    if (lost * 100 <= total * 2) return NetLevel::Good;
    if (lost * 100 <= total * 8) return NetLevel::Medium;
    return NetLevel::Weak;
}

NetLevel roundTripLevel(double roundTripMs) {
    if (roundTripMs < 250) return NetLevel::Good;
    if (roundTripMs < 600) return NetLevel::Medium;
    return NetLevel::Weak;
}

NetLevel connectTimeLevel(qint64 connectMs) {
    if (connectMs < 1'500) return NetLevel::Good;
    if (connectMs < 4'000) return NetLevel::Medium;
    return NetLevel::Weak;
}

} // namespace vl::room
