#include "rt/window_channel.h"

#include "rt/gated_link.h"
#include "rt/network_watch.h"
#include "rt/rt_log.h"
#include "rt/threaded_rt_link.h"

#include <QMetaObject>
#include <QPointer>

namespace vl::rt {

WindowChannel::WindowChannel(const QUrl& url, SubprotocolSource subprotocols, Random& random, QObject* parent,
                             AddressCheck admit)
    : QObject(parent) {
    auto threaded = std::make_unique<ThreadedRtLink>(url, std::move(subprotocols), random, nullptr, std::move(admit));
    threaded_ = threaded.get();
    build(std::move(threaded));
    network_ = std::make_unique<NetworkWatch>(*client_);
}

WindowChannel::WindowChannel(std::unique_ptr<RtLink> link, QObject* parent) : QObject(parent) {
    build(std::move(link));
}

WindowChannel::~WindowChannel() {
    shutdown();
    network_.reset();
    client_.reset();
}

void WindowChannel::build(std::unique_ptr<RtLink> link) {
    auto gate = std::make_unique<GatedRtLink>(std::move(link));
    gate_ = gate.get();
    client_ = std::make_unique<RtClient>(std::move(gate));
    client_->setSessionLost([this](const QString& reason) { revoked(reason); });
}

void WindowChannel::start() {
    if (shutDown_ || started_) return;
    started_ = true;
    ++generation_;
    gate_->open();
}

void WindowChannel::stop() {
    if (!started_) return;
    started_ = false;
    gate_->close();
}

void WindowChannel::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    started_ = false;
    gate_->close();
    // The bye and the close frame leave before the process or the window goes.
    if (threaded_) threaded_->runOnWorker([] {});
}

std::optional<RtState> WindowChannel::linkState() {
    if (!threaded_) return std::nullopt;
    return threaded_->stateSnapshot();
}

void WindowChannel::revoked(const QString& reason) {
    // Signed out or shut down already, or reported once for this start: nothing more to say.
    if (!started_) return;
    started_ = false;
    gate_->close(); // whatever a screen starts now waits for the next sign-in
    QPointer<WindowChannel> self(this);
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [self, reason, generation] {
            if (self && self->generation_ == generation && self->sessionLost_) self->sessionLost_(reason);
        },
        Qt::QueuedConnection);
}

} // namespace vl::rt
