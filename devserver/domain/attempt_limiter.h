#pragma once
// Counts failed attempts per key in a sliding window and says how long a key must wait once it
// has failed too often. Callers pass the time, so the limiter is a plain value.
#include <QHash>
#include <QString>
#include <deque>
#include <optional>

namespace vl::dev {

class AttemptLimiter {
public:
    AttemptLimiter(int maxFailures, qint64 windowMs) : maxFailures_(maxFailures), windowMs_(windowMs) {}

    // Milliseconds until `key` may try again, or nullopt when it may try now: a key is blocked
    // while `maxFailures` of its failures lie within the last `windowMs`.
    std::optional<qint64> waitMs(const QString& key, qint64 nowMs);

    void recordFailure(const QString& key, qint64 nowMs);
    void clear(const QString& key) { failures_.remove(key); }

private:
    void prune(std::deque<qint64>& times, qint64 nowMs) const;

    int maxFailures_;
    qint64 windowMs_;
    QHash<QString, std::deque<qint64>> failures_;
};

} // namespace vl::dev
