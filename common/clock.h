#pragma once
// Time sources. Everything that reads the time takes a Clock so tests can move it by hand.
#include <QtGlobal>

namespace vl {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch, from the computer's wall clock.
    virtual qint64 wallMs() const = 0;
    // Milliseconds on a clock that never jumps; only differences mean anything.
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock final : public Clock {
public:
    qint64 wallMs() const override;
    qint64 monotonicMs() const override;
    static SystemClock& instance();
};

} // namespace vl
