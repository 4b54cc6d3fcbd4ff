#pragma once
// The signalling connection's keepalive, at the pace the server asked for in its join response:
// a ping every interval, and the connection counts as lost when no pong came for the timeout
// (counted from the start and from each pong). A zero interval turns both off, a zero timeout the
// waiting for pongs.
#include "room/signal/signal_messages.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class SignalKeepalive {
public:
    struct Events {
        std::function<void(const signal::Ping& ping)> sendPing;
        std::function<void()> timedOut;
    };

    SignalKeepalive(Clock& clock, TimerFactory& timers);
    ~SignalKeepalive();
    SignalKeepalive(const SignalKeepalive&) = delete;
    SignalKeepalive& operator=(const SignalKeepalive&) = delete;

    void setEvents(Events events) { events_ = std::move(events); }
    void start(qint32 intervalSec, qint32 timeoutSec);
    void stop();
    void pongReceived(const signal::Pong& pong);
    // The last round trip measured, in ms (0 before the first pong).
    qint64 rttMs() const { return rttMs_; }

private:
    void ping();

    Clock& clock_;
    Events events_;
    std::unique_ptr<Timer> pingTimer_;
    std::unique_ptr<Timer> timeoutTimer_;
    qint64 timeoutMs_ = 0;
    qint64 rttMs_ = 0;
    qint64 lastPingWallMs_ = 0;
    std::optional<qint64> lastPingMonoMs_;
};

} // namespace vl::room
