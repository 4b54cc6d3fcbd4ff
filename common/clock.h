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

    // Development builds only: moves the wall clock by `ms` for the whole process, so a demo or
    // the tour can show the client at another time of day, in step with the local school's clock.
    void setWallOffsetMs(qint64 ms) { offsetMs_ = ms; }

private:
    qint64 offsetMs_ = 0;
};

} // namespace vl
