#pragma once
// The school's clock: the computer's wall clock moved by an offset that the test control sets
// while the server runs. The monotonic clock is never moved.
#include "common/clock.h"

#include <atomic>

namespace vl::devserver {

class ServerClock final : public Clock {
public:
    explicit ServerClock(const Clock& base = SystemClock::instance()) : base_(base) {}

    qint64 wallMs() const override { return base_.wallMs() + offsetMs_.load(std::memory_order_relaxed); }
    qint64 monotonicMs() const override { return base_.monotonicMs(); }

    qint64 offsetMs() const { return offsetMs_.load(std::memory_order_relaxed); }
    void setOffsetMs(qint64 offsetMs) { offsetMs_.store(offsetMs, std::memory_order_relaxed); }
    // Moves the wall clock by `deltaMs` (negative moves it back).
    void shift(qint64 deltaMs) { offsetMs_.fetch_add(deltaMs, std::memory_order_relaxed); }
    // Makes the wall clock read `wallMs` now.
    void setWallMs(qint64 wallMs) { setOffsetMs(wallMs - base_.wallMs()); }
    // Back to the computer's wall clock.
    void reset() { setOffsetMs(0); }

private:
    const Clock& base_;
    std::atomic<qint64> offsetMs_{0};
};

} // namespace vl::devserver
