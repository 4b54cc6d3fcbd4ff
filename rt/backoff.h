#pragma once
// Random waits of the control channel: the reconnection back-off and the spreads of re-reads.
#include <QtGlobal>

namespace vl::rt {

// A random draw made safe: not finite or not positive → 0, above 1 → 1.
double unitDraw(double r);

// Wait before reconnection attempt `attempt` (1-based), for a draw r in [0, 1): attempt 1 waits
// floor(r·1000) ms; attempt n ≥ 2 waits floor(b/2 + r·b/2) with b = min(8000, 1000·2^(n−1)).
qint64 reconnectDelayMs(int attempt, double r);

// floor(r·spreadMs): a wait in [0, spreadMs) that spreads the devices of one class apart.
qint64 spreadDelayMs(qint64 spreadMs, double r);

} // namespace vl::rt
