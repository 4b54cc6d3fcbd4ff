#pragma once
// A hand-driven clock and timer factory for tests: nothing happens until advance() is called.
#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"

#include <QByteArray>
#include <map>
#include <memory>
#include <vector>

namespace vl::testing {

class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 wallMs = 1'790'000'000'000, qint64 monotonicMs = 1'000'000)
        : wall_(wallMs), mono_(monotonicMs) {}
    qint64 wallMs() const override { return wall_; }
    qint64 monotonicMs() const override { return mono_; }
    // Moves both clocks forward.
    void advance(qint64 ms) { wall_ += ms; mono_ += ms; }
    // Sets the wall clock alone, as when the computer's clock is changed.
    void setWallMs(qint64 ms) { wall_ = ms; }

private:
    qint64 wall_;
    qint64 mono_;
};

// Timers that fire in due order as the shared FakeClock is advanced through FakeTime::advance.
class FakeTime final : public TimerFactory {
public:
    explicit FakeTime(qint64 wallMs = 1'790'000'000'000) : clock_(wallMs) {}
    ~FakeTime() override;

    FakeClock& clock() { return clock_; }
    using TimerFactory::create;
    std::unique_ptr<Timer> create() override;

    // Advances time by `ms`, firing every timer that comes due on the way, in due order
    // (timers armed by a callback fire in the same call when they come due inside it).
    void advance(qint64 ms);
    // Number of armed timers.
    int activeTimers() const;
    // Milliseconds until the next armed timer fires, or -1 when none is armed.
    qint64 msToNextTimer() const;

private:
    friend class FakeTimer;
    struct Entry;
    FakeClock clock_;
    std::vector<class FakeTimer*> timers_;
    quint64 armSequence_ = 0;
};

// Deterministic "random" bytes for tests: a scripted queue, then a counter pattern.
class FakeRandom final : public Random {
public:
    QByteArray bytes(int count) override;
    void push(const QByteArray& next) { script_.push_back(next); }
    // Makes uniform() return exactly `value` next (encodes the 53-bit mantissa).
    void pushUniform(double value);

private:
    std::vector<QByteArray> script_;
    quint8 counter_ = 0;
};

} // namespace vl::testing
