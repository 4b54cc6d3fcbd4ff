/*
 * Wraps an RtLink with event callbacks that track online and bus state, fan messages and status
 * changes out to listeners, and pass revocations on to the session-lost handler. Every callback
 * and delivery loop holds a weak copy of alive_. Events after destruction are therefore dropped,
 * and a loop stops as soon as a listener destroys the client. A count of users stops the link once
 * the last one releases.
 */
#include "rt/rt_client.h"

#include "common/signed_out_reason.h"
#include "rt/rt_log.h"

#include <vector>

namespace vl::rt {

RtClient::RtClient(std::unique_ptr<RtLink> link) : link_(std::move(link)) {
    std::weak_ptr<bool> alive = alive_;
    RtLinkEvents events;
    events.message = [this, alive](const RtMessage& m) {
        if (alive.lock()) deliver(m);
    };
    events.online = [this, alive](bool online) {
        if (!alive.lock() || online_ == online) return;
        online_ = online;
        // Going offline also resets bus health to Unknown, and listeners hear one status change
        // for both.
        if (!online) bus_ = BusHealth::Unknown;
        statusChanged();
    };
    events.bus = [this, alive](BusHealth health) {
        if (!alive.lock() || bus_ == health) return;
        bus_ = health;
        statusChanged();
    };
    events.revoked = [this, alive](const QString& reason) {
        if (!alive.lock()) return;
        if (sessionLost_) sessionLost_(vl::sessionLossReason(reason));
    };
    link_->setEvents(std::move(events));
}

// Resetting alive_ expires every weak copy, so callbacks still held by the link find nothing to
// lock.
RtClient::~RtClient() {
    *alive_ = false;
    alive_.reset();
}

void RtClient::start() { link_->start(); }
void RtClient::stop() { link_->stop(); }
void RtClient::watch(const QString& sessionId) { link_->watch(sessionId); }
void RtClient::unwatch(const QString& sessionId) { link_->unwatch(sessionId); }
void RtClient::setPingMs(qint64 ms) { link_->setPingMs(ms); }
void RtClient::pageHidden() { link_->pageHidden(); }
void RtClient::pageShown() { link_->pageShown(); }

void RtClient::setNetworkAvailable(bool available) {
    if (network_ == available) return;
    network_ = available;
    // Only the network's return is passed to the link; losing it just reports a status change.
    if (available) link_->networkOnline();
    statusChanged();
}

void RtClient::acquire() { ++users_; }

void RtClient::release() {
    // A release without a matching acquire is ignored, so the count never goes below zero.
    if (users_ == 0) return;
    if (--users_ == 0) link_->stop();
}

RtClient::ListenerId RtClient::addListener(std::function<void(const RtMessage&)> listener) {
    // Message and status listeners draw ids from one counter starting at 1, so an id is unique
    // across both maps.
    const ListenerId id = nextId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void RtClient::removeListener(ListenerId id) { listeners_.erase(id); }

RtClient::ListenerId RtClient::addStatusListener(std::function<void()> listener) {
    const ListenerId id = nextId_++;
    statusListeners_.emplace(id, std::move(listener));
    return id;
}

void RtClient::removeStatusListener(ListenerId id) { statusListeners_.erase(id); }

void RtClient::setSessionLost(std::function<void(const QString&)> handler) { sessionLost_ = std::move(handler); }

void RtClient::deliver(const RtMessage& message) {
    // A listener may add or remove listeners (a screen leaving on session.ended): walk a snapshot
    // of the ids and skip the ones removed meanwhile.
    std::vector<ListenerId> ids;
    ids.reserve(listeners_.size());
    for (const auto& [id, f] : listeners_) ids.push_back(id);
    std::weak_ptr<bool> alive = alive_;
    for (ListenerId id : ids) {
        const auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        // The function is copied before the call, so a listener that removes itself does not
        // destroy the code it is running.
        auto listener = it->second;
        listener(message);
        if (!alive.lock()) return;
    }
}

void RtClient::statusChanged() {
    std::vector<ListenerId> ids;
    for (const auto& [id, f] : statusListeners_) ids.push_back(id);
    std::weak_ptr<bool> alive = alive_;
    for (ListenerId id : ids) {
        const auto it = statusListeners_.find(id);
        if (it == statusListeners_.end()) continue;
        auto listener = it->second;
        listener();
        if (!alive.lock()) return;
    }
}

} // namespace vl::rt
