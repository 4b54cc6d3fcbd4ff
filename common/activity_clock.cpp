/*
 * Turns server-sent timestamps into countdowns without reading the wall clock. observe stamps each
 * distinct serverNow value with the monotonic time it was first seen and makes it the current
 * value. The remaining-time queries then subtract the monotonic time elapsed since that stamp. The
 * one-argument queries use the current value; the two-argument ones observe their value first.
 */
#include "common/activity_clock.h"

#include <algorithm>

namespace vl {

// Adding 999 before integer division rounds up: 1 ms gives 1, 1000 gives 1, 1001 gives 2.
qint64 secondsLeftCeil(qint64 remainingMs) { return remainingMs <= 0 ? 0 : (remainingMs + 999) / 1000; }

const std::pair<qint64, qint64>* ActivityClock::find(qint64 serverNowMs) const {
    auto it = std::find_if(stamps_.begin(), stamps_.end(), [&](const auto& s) { return s.first == serverNowMs; });
    return it == stamps_.end() ? nullptr : &*it;
}

void ActivityClock::observe(qint64 serverNowMs) {
    current_ = serverNowMs;
    // current_ is already updated, but returning here keeps the first stamp, so reading the same
    // snapshot again does not restart its count.
    if (find(serverNowMs)) return;
    stamps_.emplace_back(serverNowMs, clock_.monotonicMs());
    while (stamps_.size() > size_t(kKeptStamps)) stamps_.pop_front();
}

std::optional<qint64> ActivityClock::remainingFor(qint64 serverNowMs, qint64 endsAtMs) const {
    const auto* stamp = find(serverNowMs);
    if (!stamp) return std::nullopt;
    // Example: ends 60 000 ms after serverNow, stamped at monotonic 0 and queried at 1 500, gives
    // 60 000 − 1 500 = 58 500.
    return endsAtMs - serverNowMs - (clock_.monotonicMs() - stamp->second);
}

std::optional<qint64> ActivityClock::remainingMs(qint64 endsAtMs) const {
    if (!current_) return std::nullopt;
    return remainingFor(*current_, endsAtMs);
}

std::optional<qint64> ActivityClock::remainingMs(qint64 serverNowMs, qint64 endsAtMs) {
    observe(serverNowMs);
    return remainingFor(serverNowMs, endsAtMs);
}

std::optional<qint64> ActivityClock::remainingSecondsCeil(qint64 endsAtMs) const {
    const auto ms = remainingMs(endsAtMs);
    return ms ? std::optional<qint64>(secondsLeftCeil(*ms)) : std::nullopt;
}

std::optional<qint64> ActivityClock::remainingSecondsCeil(qint64 serverNowMs, qint64 endsAtMs) {
    const auto ms = remainingMs(serverNowMs, endsAtMs);
    return ms ? std::optional<qint64>(secondsLeftCeil(*ms)) : std::nullopt;
}

} // namespace vl
