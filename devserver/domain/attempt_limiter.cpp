/*
 * Keeps each key's failure times in a deque, oldest first. prune drops times whose age has reached
 * windowMs, and recordFailure trims the deque to maxFailures entries, so waitMs only has to look
 * at a short, ordered list.
 */
#include "devserver/domain/attempt_limiter.h"

namespace vl::dev {

void AttemptLimiter::prune(std::deque<qint64>& times, qint64 nowMs) const {
    while (!times.empty() && times.front() + windowMs_ <= nowMs) times.pop_front();
}

std::optional<qint64> AttemptLimiter::waitMs(const QString& key, qint64 nowMs) {
    const auto it = failures_.find(key);
    if (it == failures_.end()) return std::nullopt;
    prune(*it, nowMs);
    // Keys whose failures have all expired are erased, so the hash does not grow with stale keys.
    if (it->empty()) {
        failures_.erase(it);
        return std::nullopt;
    }
    if (qsizetype(it->size()) < maxFailures_) return std::nullopt;
    // The oldest failure that keeps the count at the limit must leave the window first.
    return (*it)[it->size() - maxFailures_] + windowMs_ - nowMs;
}

void AttemptLimiter::recordFailure(const QString& key, qint64 nowMs) {
    std::deque<qint64>& times = failures_[key];
    prune(times, nowMs);
    times.push_back(nowMs);
    while (qsizetype(times.size()) > maxFailures_) times.pop_front();
}

} // namespace vl::dev
