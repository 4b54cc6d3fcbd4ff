/*
 * Pure timing rules for the boot cover, each clamped so that no delay is negative.
 */
#include "app/frame/boot_cover.h"

#include <algorithm>

namespace vl::frame {

bool coverMayLeave(const CoverConditions& conditions) {
    return conditions.entryEnded && conditions.rootDrawn && conditions.holds <= 0;
}

qint64 mountDelayMs(std::optional<qint64> entryRemainingMs) {
    if (!entryRemainingMs) return 0;
    // Remaining 1200 ms → mount in 750 ms; remaining 300 ms → 300 − 450 clamps to 0, so the router
    // mounts at once.
    return std::max<qint64>(0, *entryRemainingMs - BOOT_MOUNT_LEAD_MS);
}

qint64 assemblyDelayMs(qint64 firstFrameAtMs, qint64 nowMs) {
    return std::max<qint64>(0, firstFrameAtMs + BOOT_ASSEMBLY_MS - nowMs);
}

qint64 removalDelayMs(std::optional<qint64> exitMs) {
    // A reported 5000 ms clamps to 2000, so removal comes after 2050 ms; an unknown length gives
    // 700 + 50 = 750 ms.
    const qint64 exit = exitMs ? std::clamp<qint64>(*exitMs, 0, BOOT_EXIT_MAX_MS) : BOOT_EXIT_FALLBACK_MS;
    return exit + BOOT_REMOVAL_SLACK_MS;
}

} // namespace vl::frame
