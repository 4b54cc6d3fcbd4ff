/*
 * Drives one control socket from the pure connection kernel. Each public call, timer and socket
 * event becomes a kernel call on state_, and apply carries out the returned plan action by action.
 * Sockets are known by id, and socketId_ follows the live socket, so sends and closes aimed at an
 * older id do nothing. self_ points back at this connection and is nulled on destruction. Late
 * subprotocol answers and socket events therefore find nothing and return.
 */
#include "rt/rt_connection.h"

#include "rt/rt_log.h"

namespace vl::rt {

RtConnection::RtConnection(QUrl url, SubprotocolSource subprotocols, RtSocketFactory& sockets, TimerFactory& timers,
                           Random& random)
    : url_(std::move(url)), subprotocols_(std::move(subprotocols)), sockets_(sockets), random_(random),
      self_(std::make_shared<RtConnection*>(this)) {
    // The timers capture this, which is why the destructor stops all three before the object goes.
    retry_ = timers.create([this] { apply(kernel::retryFired(state_)); });
    ping_ = timers.create([this] { apply(kernel::pingTick(state_)); }, true);
    // The timeout passes the socket it was armed for, so the kernel can tell a stale timeout from
    // one for the current socket.
    dialTimeout_ = timers.create([this] { apply(kernel::dialTimedOut(state_, dialTimeoutSocket_, draw())); });
}

RtConnection::~RtConnection() {
    *self_ = nullptr;
    retry_->stop();
    ping_->stop();
    dialTimeout_->stop();
    socket_.reset();
}

void RtConnection::setEvents(RtLinkEvents events) { events_ = std::move(events); }
void RtConnection::start() { apply(kernel::start(state_)); }
void RtConnection::stop() { apply(kernel::stop(state_)); }
void RtConnection::watch(const QString& sessionId) { apply(kernel::watch(state_, sessionId)); }
void RtConnection::unwatch(const QString& sessionId) { apply(kernel::unwatch(state_, sessionId)); }
void RtConnection::setPingMs(qint64 ms) { apply(kernel::setPingMs(state_, ms)); }
void RtConnection::networkOnline() { apply(kernel::networkOnline(state_)); }
void RtConnection::pageHidden() { apply(kernel::pageHidden(state_)); }
void RtConnection::pageShown() { apply(kernel::pageShown(state_)); }

// The draw reads random_ only when the kernel calls it, so a plan that needs no random value
// consumes none.
Draw RtConnection::draw() {
    return [this] { return random_.uniform(); };
}

// Actions run in plan order. One may call the kernel again and apply a whole nested plan before
// the rest of this one.
void RtConnection::apply(RtPlan plan) {
    for (const RtAction& action : plan) apply(action);
}

void RtConnection::apply(const RtAction& action) {
    std::visit(
        [this](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, act::FetchSubprotocols>) {
                // Without a subprotocol source the kernel gets no list at once, in the same call.
                if (!subprotocols_) {
                    apply(kernel::subprotocolsArrived(state_, a.socket, std::nullopt, draw()));
                    return;
                }
                std::weak_ptr<RtConnection*> weak = self_;
                // The answer names the socket it was fetched for, so an answer arriving after that
                // socket was replaced is judged by the kernel against the current one.
                const quint64 id = a.socket;
                subprotocols_([weak, id](std::optional<QStringList> list) {
                    const auto self = weak.lock();
                    if (!self || !*self) return;
                    RtConnection* c = *self;
                    c->apply(kernel::subprotocolsArrived(c->state_, id, list, c->draw()));
                });
            } else if constexpr (std::is_same_v<A, act::Open>) {
                open(a.socket, a.subprotocols);
            } else if constexpr (std::is_same_v<A, act::Send>) {
                // A frame for a socket that is gone or replaced is dropped.
                if (socket_ && socketId_ == a.socket) socket_->send(a.frame);
            } else if constexpr (std::is_same_v<A, act::Close>) {
                closeSocket(a.socket, a.code, a.reason);
            } else if constexpr (std::is_same_v<A, act::ArmRetry>) {
                qCDebug(lcRt) << "reconnecting, attempt" << a.attempt << "in" << a.delayMs << "ms";
                retry_->start(a.delayMs);
            } else if constexpr (std::is_same_v<A, act::CancelRetry>) {
                retry_->stop();
            } else if constexpr (std::is_same_v<A, act::ArmDialTimeout>) {
                dialTimeoutSocket_ = a.socket;
                dialTimeout_->start(a.delayMs);
            } else if constexpr (std::is_same_v<A, act::CancelDialTimeout>) {
                dialTimeout_->stop();
            } else if constexpr (std::is_same_v<A, act::StartPing>) {
                ping_->start(a.periodMs);
            } else if constexpr (std::is_same_v<A, act::StopPing>) {
                ping_->stop();
            } else if constexpr (std::is_same_v<A, act::ReportOnline>) {
                if (events_.online) events_.online(a.online);
            } else if constexpr (std::is_same_v<A, act::ReportBus>) {
                if (events_.bus) events_.bus(a.health);
            } else if constexpr (std::is_same_v<A, act::ReportRevoked>) {
                qCInfo(lcRt) << "sign-in session no longer valid:" << a.reason;
                if (events_.revoked) events_.revoked(a.reason);
            } else if constexpr (std::is_same_v<A, act::Deliver>) {
                if (events_.message) events_.message(a.message);
            } else if constexpr (std::is_same_v<A, act::Debug>) {
                qCDebug(lcRt).noquote() << a.line;
            }
        },
        action);
}

void RtConnection::open(quint64 id, const QStringList& subprotocols) {
    // socketId_ is set before the factory runs, so events the new socket fires during open already
    // match the current id.
    socket_.reset();
    socketId_ = id;
    std::weak_ptr<RtConnection*> weak = self_;
    // Each event finds the connection again and names its socket: the kernel ignores events of a
    // socket that is no longer the current one.
    auto with = [weak](auto f) {
        return [weak, f](auto&&... args) {
            const auto self = weak.lock();
            if (self && *self) f(**self, std::forward<decltype(args)>(args)...);
        };
    };
    RtSocketEvents events;
    events.opened = with([id](RtConnection& c) { c.apply(kernel::socketOpened(c.state_, id)); });
    events.text = with([id](RtConnection& c, const QString& text) { c.apply(kernel::textReceived(c.state_, id, text)); });
    events.binary = with([id](RtConnection& c) { c.apply(kernel::binaryReceived(c.state_, id)); });
    events.closed = with([id](RtConnection& c, int code, const QString& reason) {
        if (c.socketId_ == id) c.socketId_ = 0; // the socket object is dropped below, outside its own signal
        c.apply(kernel::socketClosed(c.state_, id, code, reason, c.draw()));
    });
    std::unique_ptr<RtSocket> socket = sockets_.open(url_, subprotocols, std::move(events));
    // An event during open may have made the kernel move on from this id; the new socket is then
    // discarded.
    if (state_.socket != id) return; // already closed while opening; `socket` goes with this scope
    // A factory that returns no socket is reported to the kernel as a failed open.
    if (!socket) {
        socketId_ = 0;
        apply(kernel::openFailed(state_, id, draw()));
        return;
    }
    socket_ = std::move(socket);
}

void RtConnection::closeSocket(quint64 id, int code, const QString& reason) {
    if (socketId_ != id || !socket_) return;
    // The socket is detached and socketId_ cleared before close, so a closed event raised from
    // inside close sees no current socket. The local keeps the socket alive until close returns.
    std::unique_ptr<RtSocket> socket = std::move(socket_);
    socketId_ = 0;
    socket->close(code, reason);
}

} // namespace vl::rt
