#include "rt/threaded_rt_link.h"

#include "common/timer.h"
#include "rt/rt_connection.h"
#include "rt/websocket_port.h"

#include <QMetaObject>
#include <QPointer>

namespace vl::rt {

ThreadedRtLink::ThreadedRtLink(QUrl url, SubprotocolSource subprotocols, Random& random, QObject* parent,
                               AddressCheck admit)
    : QObject(parent), worker_(new QObject) {
    thread_.setObjectName(QStringLiteral("rt-control"));
    worker_->moveToThread(&thread_);
    thread_.start();

    // The subprotocol list (the session token) is asked for on this thread and answered here; the
    // answer goes on to the worker only while this link is alive and not closing. A late answer
    // (a credential read that finished after the window rebuilt its session) is dropped here,
    // on this thread, where the link's lifetime is decided.
    QPointer<ThreadedRtLink> self(this);
    const QThread* home = thread();
    SubprotocolSource hop = [self, home, source = std::move(subprotocols)](SubprotocolAnswer answer) {
        // On the worker: the link outlives every worker task (its destructor waits for the thread).
        QMetaObject::invokeMethod(
            self.data(),
            [self, home, source, answer] {
                auto deliver = [self, home, answer](std::optional<QStringList> list) {
                    Q_ASSERT(QThread::currentThread() == home);
                    Q_UNUSED(home);
                    if (!self || self->closing_) return;
                    QMetaObject::invokeMethod(self->worker_, [answer, list] { answer(list); }, Qt::QueuedConnection);
                };
                if (!self || self->closing_) return;
                if (!source) return deliver(std::nullopt);
                source(deliver);
            },
            Qt::QueuedConnection);
    };
    runOnWorker([this, url, hop, &random, admit = std::move(admit)] {
        sockets_ = new WebSocketFactory(admit);
        connection_ = new RtConnection(url, hop, *sockets_, QtTimerFactory::instance(), random);
        // Reports hop back to this object's thread; they are dropped once it is gone.
        QPointer<ThreadedRtLink> self(this);
        RtLinkEvents events;
        events.message = [self](const RtMessage& m) {
            QMetaObject::invokeMethod(self.data(), [self, m] { if (self && self->events_.message) self->events_.message(m); },
                                      Qt::QueuedConnection);
        };
        events.online = [self](bool online) {
            QMetaObject::invokeMethod(self.data(), [self, online] { if (self && self->events_.online) self->events_.online(online); },
                                      Qt::QueuedConnection);
        };
        events.bus = [self](BusHealth health) {
            QMetaObject::invokeMethod(self.data(), [self, health] { if (self && self->events_.bus) self->events_.bus(health); },
                                      Qt::QueuedConnection);
        };
        events.revoked = [self](const QString& reason) {
            QMetaObject::invokeMethod(self.data(), [self, reason] { if (self && self->events_.revoked) self->events_.revoked(reason); },
                                      Qt::QueuedConnection);
        };
        connection_->setEvents(std::move(events));
    });
}

ThreadedRtLink::~ThreadedRtLink() {
    closing_ = true;  // answers of subprotocol requests still out are dropped from now on
    runOnWorker([this] {
        // Closed properly (close 1000 "bye") before it goes: a socket dropped while still open
        // would wait for a closing handshake that the ending thread never runs, and leak.
        if (connection_) connection_->stop();
        delete connection_;
        connection_ = nullptr;
        delete sockets_;
        sockets_ = nullptr;
    });
    thread_.quit();
    thread_.wait();
    delete worker_;
}

void ThreadedRtLink::runOnWorker(const std::function<void()>& f) {
    QMetaObject::invokeMethod(worker_, f, Qt::BlockingQueuedConnection);
}

RtState ThreadedRtLink::stateSnapshot() {
    RtState copy;
    runOnWorker([&] {
        if (connection_) copy = connection_->state();
    });
    return copy;
}

void ThreadedRtLink::post(std::function<void(RtConnection&)> command) {
    QMetaObject::invokeMethod(
        worker_, [this, command = std::move(command)] { if (connection_) command(*connection_); }, Qt::QueuedConnection);
}

void ThreadedRtLink::setEvents(RtLinkEvents events) { events_ = std::move(events); }
void ThreadedRtLink::start() { post([](RtConnection& c) { c.start(); }); }
void ThreadedRtLink::stop() { post([](RtConnection& c) { c.stop(); }); }
void ThreadedRtLink::watch(const QString& id) { post([id](RtConnection& c) { c.watch(id); }); }
void ThreadedRtLink::unwatch(const QString& id) { post([id](RtConnection& c) { c.unwatch(id); }); }
void ThreadedRtLink::setPingMs(qint64 ms) { post([ms](RtConnection& c) { c.setPingMs(ms); }); }
void ThreadedRtLink::networkOnline() { post([](RtConnection& c) { c.networkOnline(); }); }
void ThreadedRtLink::pageHidden() { post([](RtConnection& c) { c.pageHidden(); }); }
void ThreadedRtLink::pageShown() { post([](RtConnection& c) { c.pageShown(); }); }

} // namespace vl::rt
