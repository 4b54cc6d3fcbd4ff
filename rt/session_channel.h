#pragma once
// One screen's view of the control channel: it watches the screen's session while mounted, passes
// on the messages of that session (and those naming no session), tells the screen when it is
// offline, resyncs once after a reconnection and polls while the socket is down.
#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"
#include "rt/rt_client.h"
#include "rt/session_channel_rules.h"

#include <QString>
#include <functional>
#include <memory>

namespace vl::rt {

struct SessionChannelHandlers {
    std::function<void(const RtMessage&)> message{};
    // Full re-read after a reconnection.
    std::function<void()> resync{};
    // Re-read while the socket is down; the resync handler when absent.
    std::function<void()> offlinePoll{};
};

class SessionChannel {
public:
    SessionChannel(RtClient& client, TimerFactory& timers, Random& random);
    ~SessionChannel();
    SessionChannel(const SessionChannel&) = delete;
    SessionChannel& operator=(const SessionChannel&) = delete;

    // Mounts the screen on `sessionId` (an empty id mounts nothing). `host` is true unless the
    // viewer is the session's assistant: the main teacher pings every 2 s.
    void enter(const QString& sessionId, SessionChannelHandlers handlers, bool host);
    void leave();

    bool offline() const { return offline_; }
    bool mounted() const { return !sessionId_.isEmpty(); }
    const QString& sessionId() const { return sessionId_; }
    void setOfflineChanged(std::function<void(bool offline)> handler) { offlineChanged_ = std::move(handler); }

private:
    void onStatus();
    void onMessage(const RtMessage& message);
    void updateOffline();
    void startPolling();
    void poll();

    RtClient& client_;
    Random& random_;
    QString sessionId_;
    SessionChannelHandlers handlers_;
    RtClient::ListenerId listener_ = 0;
    RtClient::ListenerId statusListener_ = 0;
    std::unique_ptr<Timer> grace_;
    std::unique_ptr<Timer> resync_;
    std::unique_ptr<Timer> poll_;
    bool graceOver_ = false;
    bool online_ = false;
    bool offline_ = false;
    ResyncState resyncState_;
    std::function<void(bool)> offlineChanged_;
};

} // namespace vl::rt
