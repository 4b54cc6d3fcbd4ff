/*
 * Counts holders per view id in a map. hold reports the 0→1 step, release reports the 1→0 step and
 * erases the entry, so count of an absent view is 0.
 */
#include "board/model/underlay.h"

namespace vl::board {

bool UnderlayCount::hold(const QString& viewId)
{
    return ++counts_[viewId] == 1;
}

bool UnderlayCount::release(const QString& viewId)
{
    const auto it = counts_.find(viewId);
    if (it == counts_.end())
        return false;
    if (--it->second > 0)
        return false;
    counts_.erase(it);
    return true;
}

int UnderlayCount::count(const QString& viewId) const
{
    const auto it = counts_.find(viewId);
    return it == counts_.end() ? 0 : it->second;
}

} // namespace vl::board
