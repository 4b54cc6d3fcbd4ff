/*
 * Tells who holds a text lock. A lock older than the TTL counts as released; one without a
 * recorded time never expires.
 */
#include "board/model/page_state.h"

namespace vl::board {

std::optional<QString> lockHolder(const PageState& page, const QString& id, std::int64_t nowMs)
{
    const auto lock = page.locks.find(id);
    if (lock == page.locks.end())
        return std::nullopt;
    const auto at = page.lockAt.find(id);
    // Expiry is strict: a lock applied at 0 is still held at 60000 and released at 60001.
    if (at != page.lockAt.end() && nowMs - at->second > TEXT_LOCK_TTL_MS)
        return std::nullopt;
    return lock->second;
}

} // namespace vl::board
