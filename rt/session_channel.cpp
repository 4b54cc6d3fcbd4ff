/*
 * Mounts one screen on the shared control client. enter() adds listeners, takes a client reference
 * and watches the session, after which three timers run the connect grace, the spread-out resync
 * and the offline poll. Status changes go through the ResyncState rules, which arm or stop those
 * timers. Each path that calls a screen handler checks sessionId_ afterwards, because the handler
 * may leave.
 */
#include "rt/session_channel.h"

#include "rt/backoff.h"
#include "rt/rt_constants.h"

namespace vl::rt {

SessionChannel::SessionChannel(RtClient& client, TimerFactory& timers, Random& random)
    : client_(client), timers_(timers), random_(random) {
    // Until this fires, updateOffline does not count a socket that is still connecting as offline.
    grace_ = timers.create([this] {
        graceOver_ = true;
        updateOffline();
    });
    // Fires after the spread set in onStatus; resyncFire returns false when a drop cancelled the
    // wait, so a late fire re-reads nothing.
    resync_ = timers.create([this] {
        if (!resyncFire(resyncState_)) return;
        rereadAll();
        if (handlers_.resync) handlers_.resync();
    });
    poll_ = timers.create([this] { poll(); });
}

SessionChannel::~SessionChannel() {
    leave();
}

void SessionChannel::enter(const QString& sessionId, SessionChannelHandlers handlers, bool host) {
    // Leaving first makes enter() a remount: the earlier session's listeners, timers and client
    // reference are released before new ones are taken.
    leave();
    if (sessionId.isEmpty()) return;
    sessionId_ = sessionId;
    handlers_ = std::move(handlers);
    resyncState_ = {};
    graceOver_ = false;
    online_ = client_.online();
    listener_ = client_.addListener([this](const RtMessage& m) { onMessage(m); });
    statusListener_ = client_.addStatusListener([this] { onStatus(); });
    client_.acquire();
    client_.setPingMs(host ? kHostPingMs : kPingMs);
    client_.start();
    client_.watch(sessionId_);
    grace_->start(kConnectGraceMs);
    // A fresh ResyncState is never due, so an open socket only sets wasOnline; a closed one starts
    // the offline poll.
    if (online_) {
        resyncOnOnline(resyncState_);
    } else {
        startPolling();
    }
    updateOffline();
}

void SessionChannel::leave() {
    if (sessionId_.isEmpty()) return;
    client_.removeListener(listener_);
    client_.removeStatusListener(statusListener_);
    listener_ = statusListener_ = 0;
    grace_->stop();
    resync_->stop();
    poll_->stop();
    // Pending re-reads are cancelled, but the registrations stay for the next enter().
    for (const Refresh& r : refreshes_) r.read->cancel();
    const QString sessionId = sessionId_;
    sessionId_.clear();
    handlers_ = {};
    client_.unwatch(sessionId);
    client_.release();
    // Reset by hand, because updateOffline reports nothing once the channel is unmounted.
    if (offline_) {
        offline_ = false;
        if (offlineChanged_) offlineChanged_(false);
    }
}

PacedRefetch& SessionChannel::refreshOn(QStringList types, RefetchQuery reread) {
    // unique_ptr keeps each returned reference valid as the vector grows.
    refreshes_.push_back({std::move(types), std::make_unique<PacedRefetch>(std::move(reread), timers_, random_)});
    return *refreshes_.back().read;
}

PacedRefetch& SessionChannel::refreshOn(QStringList types, std::function<void()> reread) {
    return refreshOn(std::move(types), RefetchQuery([reread = std::move(reread)](std::function<void()> settled) {
                         if (reread) reread();
                         settled();
                     }));
}

void SessionChannel::onMessage(const RtMessage& message) {
    // A message naming no session passes on every screen; one for another session schedules no
    // re-read and reaches no handler.
    if (message.hasSession() && message.sessionId != sessionId_) return;
    // Scheduling only arms timers, so the screen's handler below may leave or re-enter freely.
    for (const Refresh& r : refreshes_) {
        if (r.types.contains(message.type)) r.read->soon();
    }
    if (handlers_.message) handlers_.message(message);
}

void SessionChannel::rereadAll() {
    // By index: a re-read may register another.
    for (std::size_t i = 0; i < refreshes_.size(); ++i) {
        refreshes_[i].read->now();
        if (sessionId_.isEmpty()) return; // a re-read left the screen
    }
}

void SessionChannel::onStatus() {
    const bool online = client_.online();
    if (online != online_) {
        online_ = online;
        if (online) {
            poll_->stop();
            const bool first = !resyncState_.wasOnline;
            // Arms only when a drop or an offline poll made a resync due; r = 0.25 waits 500 ms.
            if (resyncOnOnline(resyncState_).armSpread)
                resync_->start(spreadDelayMs(kResyncSpreadMs, random_.uniform()));
            if (first && handlers_.firstOnline) {
                auto run = handlers_.firstOnline; // the handler may leave the screen
                run();
                if (sessionId_.isEmpty()) return;
            }
        } else {
            if (resyncOnOffline(resyncState_).cancelSpread) resync_->stop();
            startPolling();
        }
    }
    updateOffline();
}

void SessionChannel::startPolling() {
    poll_->start(firstOfflinePollMs(random_.uniform()));
}

void SessionChannel::poll() {
    // A fire left over after the socket came up or the screen left does nothing.
    if (online_ || sessionId_.isEmpty()) return;
    // Re-armed before the handler runs, so polling goes on; if the handler leaves, leave() stops
    // it.
    poll_->start(kPollMs);
    resyncOnOfflinePoll(resyncState_);
    if (!handlers_.offlinePoll) {
        rereadAll();
        if (sessionId_.isEmpty()) return;
    }
    const auto& handler = handlers_.offlinePoll ? handlers_.offlinePoll : handlers_.resync;
    if (handler) {
        auto run = handler; // the handler may leave the screen
        run();
    }
}

void SessionChannel::updateOffline() {
    if (sessionId_.isEmpty()) return;
    const bool offline = channelOffline(client_.networkAvailable(), online_, graceOver_);
    if (offline == offline_) return;
    offline_ = offline;
    if (offlineChanged_) offlineChanged_(offline);
}

} // namespace vl::rt
