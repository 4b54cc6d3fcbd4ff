#pragma once
// Release rules of the boot cover, the logo that covers the window until the first route has
// data, so a start shows exactly one loading indicator. Pure; BootCover applies them.
#include <QtGlobal>
#include <optional>

namespace vl::frame {

inline constexpr qint64 BOOT_MOUNT_LEAD_MS = 450;    // the router mounts this long before the entry ends
inline constexpr qint64 BOOT_ASSEMBLY_MS = 1000;     // entry length when it cannot be read: first frame + this
inline constexpr qint64 BOOT_HOLD_MAX_MS = 8000;     // a single hold lasts at most this long
inline constexpr qint64 BOOT_SLOW_MS = 15000;        // a boot screen shown this long turns slow and drops the cover
inline constexpr qint64 BOOT_EXIT_MAX_MS = 2000;     // the exit animation is awaited at most this long
inline constexpr qint64 BOOT_EXIT_FALLBACK_MS = 700; // when its length cannot be read
inline constexpr qint64 BOOT_REMOVAL_SLACK_MS = 50;  // after the exit, before removal

struct CoverConditions {
    bool entryEnded = false;  // the entry animation has ended
    bool rootDrawn = false;   // the root route has been drawn for the first time
    int holds = 0;            // loading places holding the cover
};

// All three conditions hold.
bool coverMayLeave(const CoverConditions& conditions);

// When to mount the router, from now: the entry's remaining time less the lead, or at once when
// the remaining time cannot be read.
qint64 mountDelayMs(std::optional<qint64> entryRemainingMs);

// When the entry counts as ended when its length cannot be read: first frame + BOOT_ASSEMBLY_MS.
qint64 assemblyDelayMs(qint64 firstFrameAtMs, qint64 nowMs);

// From the start of the exit until the cover is removed: the exit's length (at most
// BOOT_EXIT_MAX_MS; BOOT_EXIT_FALLBACK_MS when unknown) plus BOOT_REMOVAL_SLACK_MS.
qint64 removalDelayMs(std::optional<qint64> exitMs);

} // namespace vl::frame
