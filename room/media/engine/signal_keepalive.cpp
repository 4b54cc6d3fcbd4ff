#include "room/media/engine/signal_keepalive.h"

#include "common/clock.h"
#include "common/timer.h"

namespace vl::room {

SignalKeepalive::SignalKeepalive(Clock& clock, TimerFactory& timers) : clock_(clock) {
    pingTimer_ = timers.create([this] { ping(); }, true);
    timeoutTimer_ = timers.create([this] {
        stop();
        if (auto f = events_.timedOut) f();
    });
}

SignalKeepalive::~SignalKeepalive() = default;

void SignalKeepalive::start(qint32 intervalSec, qint32 timeoutSec) {
    stop();
    rttMs_ = 0;
    lastPingMonoMs_.reset();
    timeoutMs_ = qint64(qMax(0, timeoutSec)) * 1000;
    if (intervalSec <= 0) return; // no pings, so no pongs to wait for
    pingTimer_->start(qint64(intervalSec) * 1000);
    if (timeoutMs_ > 0) timeoutTimer_->start(timeoutMs_);
}

void SignalKeepalive::stop() {
    pingTimer_->stop();
    timeoutTimer_->stop();
}

void SignalKeepalive::pongReceived(const signal::Pong& pong) {
    // Pings carry the wall clock, as the server expects; the round trip is measured on the
    // monotonic clock from the send of the ping this pong answers.
    if (lastPingMonoMs_ && pong.lastPingTimestamp == lastPingWallMs_)
        rttMs_ = qMax<qint64>(0, clock_.monotonicMs() - *lastPingMonoMs_);
    if (timeoutMs_ > 0 && pingTimer_->isActive()) timeoutTimer_->start(timeoutMs_);
}

void SignalKeepalive::ping() {
    lastPingWallMs_ = clock_.wallMs();
    lastPingMonoMs_ = clock_.monotonicMs();
    if (auto f = events_.sendPing) f(signal::Ping{lastPingWallMs_, rttMs_});
}

} // namespace vl::room
