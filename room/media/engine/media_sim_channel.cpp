/*
 * Keeps one WebSocket side channel open while started, reconnects after a fixed delay, and hands
 * each readable frame to the net or level callback. A generation counter ties each socket's
 * callbacks to the connection that made them. Stop, a close and each new connect bump it, so
 * events from an older socket are ignored. Closed sockets move to a retired list and are destroyed
 * by a zero-delay timer, so none is destroyed inside its own close callback.
 */
#include "room/media/engine/media_sim_channel.h"

#include "common/timer.h"
#include "room/media/engine/media_log.h"

namespace vl::room {

MediaSimChannel::MediaSimChannel(SignalSocketFactory& sockets, TimerFactory& timers) : sockets_(sockets) {
    retry_ = timers.create([this] { connectNow(); });
    reaper_ = timers.create([this] { retired_.clear(); });
}

MediaSimChannel::~MediaSimChannel() {
    // Callbacks are dropped first so nothing reaches the owner during teardown.
    events_ = {};
    stop();
    retired_.clear();
}

void MediaSimChannel::start(const QUrl& url) {
    stop();
    url_ = url;
    started_ = true;
    connectNow();
}

void MediaSimChannel::stop() {
    started_ = false;
    open_ = false;
    ++generation_;
    retry_->stop();
    if (socket_) {
        socket_->close();
        retired_.push_back(std::move(socket_));
        reaper_->start(0);
    }
}

void MediaSimChannel::connectNow() {
    if (!started_) return;
    // A callback whose captured generation no longer matches belongs to a replaced or stopped
    // socket.
    const quint64 generation = ++generation_;
    SignalSocketEvents events;
    events.opened = [this, generation] {
        if (generation != generation_) return;
        open_ = true;
        qCDebug(lcMedia) << "[media] side channel open";
    };
    events.text = [this, generation](const QString& text) {
        if (generation == generation_) frame(text);
    };
    events.closed = [this, generation](const SocketClose& close) {
        if (generation != generation_) return;
        open_ = false;
        ++generation_;
        retired_.push_back(std::move(socket_));
        reaper_->start(0);
        if (close.httpStatus)
            qCDebug(lcMedia) << "[media] side channel refused, HTTP" << *close.httpStatus;
        else
            qCDebug(lcMedia) << "[media] side channel closed";
        if (started_) retry_->start(kMediaSimRetryMs);
    };
    socket_ = sockets_.open(url_, std::move(events));
    // A socket that fails to open at all is retried on the same delay as one that closed.
    if (!socket_) retry_->start(kMediaSimRetryMs);
}

void MediaSimChannel::frame(const QString& text) {
    const std::optional<MediaSimMessage> message = parseMediaSimMessage(text);
    if (!message) return;
    if (const auto* net = std::get_if<MediaSimNet>(&*message)) {
        if (auto f = events_.net) f(*net);
    } else if (const auto* level = std::get_if<MediaSimLevel>(&*message)) {
        if (auto f = events_.level) f(*level);
    }
}

} // namespace vl::room
