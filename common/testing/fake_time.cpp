/*
 * Drives timers by hand for tests. Each FakeTimer adds itself to its FakeTime's list when built
 * and removes itself when destroyed. advance() keeps picking the earliest active timer that is
 * due, moves the shared FakeClock to that instant, re-arms or disarms the timer and then runs its
 * callback. Equal due instants go to the timer armed first, using a sequence number that FakeTime
 * hands out. FakeRandom serves scripted byte blocks first and then a wrapping byte counter.
 */
#include "common/testing/fake_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vl::testing {

// Does nothing on its own: FakeTime::advance reads and changes these public fields through the raw
// pointer it keeps in its list.
class FakeTimer final : public Timer {
public:
    explicit FakeTimer(FakeTime* owner) : owner_(owner) { owner_->timers_.push_back(this); }
    // Leaving the list keeps advance() from visiting a destroyed timer; owner_ is null once the
    // FakeTime has gone first.
    ~FakeTimer() override {
        if (owner_) {
            auto& v = owner_->timers_;
            v.erase(std::remove(v.begin(), v.end(), this), v.end());
        }
    }
    void start(qint64 ms) override {
        interval_ = std::max<qint64>(0, ms);
        // The due instant is counted from the monotonic clock, so a restart moves it: at
        // 1'000'000, start(300) gives 1'000'300.
        dueAt_ = owner_->clock_.monotonicMs() + interval_;
        // A fresh sequence number orders timers that share a due instant by when they were armed.
        armed_ = ++owner_->armSequence_;
        active_ = true;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setRepeating(bool repeating) override { repeating_ = repeating; }
    void setCallback(std::function<void()> callback) override { callback_ = std::move(callback); }

    FakeTime* owner_;
    std::function<void()> callback_;
    qint64 interval_ = 0;
    qint64 dueAt_ = 0;
    quint64 armed_ = 0;
    bool active_ = false;
    bool repeating_ = false;
};

// Later timer destructors see a null owner and skip the list.
FakeTime::~FakeTime() {
    for (auto* t : timers_) t->owner_ = nullptr;
}

std::unique_ptr<Timer> FakeTime::create() { return std::make_unique<FakeTimer>(this); }

void FakeTime::advance(qint64 ms) {
    // The target is fixed before any callback runs, and a negative ms counts as 0.
    const qint64 target = clock_.monotonicMs() + std::max<qint64>(0, ms);
    for (;;) {
        FakeTimer* next = nullptr;
        for (auto* t : timers_) {
            if (!t->active_ || t->dueAt_ > target) continue;
            // Keeps the earliest due timer; on a tie, the one with the lower armed_.
            if (!next || t->dueAt_ < next->dueAt_ || (t->dueAt_ == next->dueAt_ && t->armed_ < next->armed_))
                next = t;
        }
        // The list is scanned again after every callback, because a callback may start, stop or
        // delete timers.
        if (!next) break;
        // The clock lands exactly on the due instant before the callback, so the callback reads
        // that time.
        clock_.advance(next->dueAt_ - clock_.monotonicMs());
        if (next->repeating_) {
            // At least 1 ms, so a zero interval cannot fire forever at one instant; interval 2000
            // due at 2000 next comes due at 4000.
            next->dueAt_ += std::max<qint64>(1, next->interval_);
            next->armed_ = ++armSequence_;
        } else {
            // Disarmed before the callback, so the callback can start it again.
            next->active_ = false;
        }
        if (next->callback_) {
            auto callback = next->callback_; // the callback may delete its timer
            callback();
        }
    }
    // Moves the rest of the way to the target even when no timer fired.
    clock_.advance(target - clock_.monotonicMs());
}

int FakeTime::activeTimers() const {
    return int(std::count_if(timers_.begin(), timers_.end(), [](auto* t) { return t->active_; }));
}

qint64 FakeTime::msToNextTimer() const {
    qint64 best = std::numeric_limits<qint64>::max();
    for (auto* t : timers_)
        if (t->active_) best = std::min(best, t->dueAt_ - clock_.monotonicMs());
    return best == std::numeric_limits<qint64>::max() ? -1 : best;
}

// A scripted block is cut or zero-padded to count; otherwise the counter continues across calls
// and wraps after 255: bytes(3) gives 00 01 02, then the next call starts at 03.
QByteArray FakeRandom::bytes(int count) {
    if (!script_.empty()) {
        QByteArray next = script_.front();
        script_.erase(script_.begin());
        next.resize(count, '\0');
        return next;
    }
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i) out[i] = char(counter_++);
    return out;
}

void FakeRandom::pushUniform(double value) {
    // Scales the value to a 53-bit integer and shifts it to the top of a 64-bit word, copied into
    // the block in native byte order.
    quint64 mantissa = quint64(std::floor(value * 9007199254740992.0)) << 11;
    QByteArray raw(8, '\0');
    std::memcpy(raw.data(), &mantissa, sizeof mantissa);
    push(raw);
}

} // namespace vl::testing
