#include "rt/backoff.h"

#include "rt/rt_constants.h"

#include <algorithm>
#include <cmath>

namespace vl::rt {

double unitDraw(double r) {
    if (!std::isfinite(r) || r <= 0) return 0;
    return std::min(r, 1.0);
}

qint64 reconnectDelayMs(int attempt, double r) {
    const double u = unitDraw(r);
    if (attempt <= 1) return qint64(std::floor(u * double(kFirstRetrySpreadMs)));
    // 1000·2^(n−1) reaches the cap at n = 4; larger attempts must not overflow the shift.
    const int doublings = std::min(attempt - 1, 20);
    const qint64 base = std::min<qint64>(kReconnectCapMs, qint64(1000) << doublings);
    // b is even, so b/2 + floor(r·b/2) is the floor of b/2 + r·b/2 without rounding up near r = 1.
    const qint64 half = base / 2;
    return half + qint64(std::floor(u * double(half)));
}

qint64 spreadDelayMs(qint64 spreadMs, double r) {
    if (spreadMs <= 0) return 0;
    return qint64(std::floor(unitDraw(r) * double(spreadMs)));
}

} // namespace vl::rt
