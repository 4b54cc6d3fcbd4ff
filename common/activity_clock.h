#pragma once
// The clock of server-timed things (timers, quizzes, group time). Remaining time is
// endsAt − serverNow − (monotonic time since this client first saw that serverNow value);
// the computer's wall clock is never read.
#include "common/clock.h"

#include <deque>
#include <optional>
#include <utility>

namespace vl {

class ActivityClock {
public:
    // How many distinct serverNow values keep their first-seen stamp.
    static constexpr int kKeptStamps = 64;

    explicit ActivityClock(const Clock& clock) : clock_(clock) {}

    // Notes a serverNow value from the server. The first sighting of a value stamps it with the
    // monotonic time; seeing it again keeps that first stamp. It becomes the current value.
    void observe(qint64 serverNowMs);

    // Milliseconds left until `endsAtMs` by the current serverNow value; negative once past.
    // Nullopt until a serverNow value has been observed.
    std::optional<qint64> remainingMs(qint64 endsAtMs) const;
    // The same for a given snapshot's serverNow value, which is observed first.
    std::optional<qint64> remainingMs(qint64 serverNowMs, qint64 endsAtMs);

    // Whole seconds left, rounded up, never below 0.
    std::optional<qint64> remainingSecondsCeil(qint64 endsAtMs) const;
    std::optional<qint64> remainingSecondsCeil(qint64 serverNowMs, qint64 endsAtMs);

private:
    std::optional<qint64> remainingFor(qint64 serverNowMs, qint64 endsAtMs) const;
    const std::pair<qint64, qint64>* find(qint64 serverNowMs) const;

    const Clock& clock_;
    std::deque<std::pair<qint64, qint64>> stamps_; // (serverNow, monotonic ms first seen), oldest first
    std::optional<qint64> current_;
};

// ceil(ms / 1000) for a remaining time, clamped at 0.
qint64 secondsLeftCeil(qint64 remainingMs);

} // namespace vl
