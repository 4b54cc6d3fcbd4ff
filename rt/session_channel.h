#pragma once
// One screen's view of the control channel, and the only way a feature listens to it: it watches
// the screen's session while mounted, passes on the messages of that session (and those naming no
// session), tells the screen when it is offline, resyncs once after a reconnection, polls while the
// socket is down, and runs the paced re-reads that notices of given types ask for (refreshOn).
#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"
#include "rt/paced_refetch.h"
#include "rt/rt_client.h"
#include "rt/session_channel_rules.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vl::rt {

struct SessionChannelHandlers {
    std::function<void(const RtMessage&)> message{};
    // Full re-read after a reconnection.
    std::function<void()> resync{};
    // Re-read while the socket is down; the resync handler when absent.
    std::function<void()> offlinePoll{};
    // The socket came up for the first time since the screen mounted (it was down then): notices
    // sent before the session was watched are lost, so what the screen read before may be stale.
    std::function<void()> firstOnline{};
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

    // Re-reads a watched query when notices say it changed: each notice of one of `types` passed on
    // to the screen schedules the paced re-read (a random wait in [0, 500 ms), merged with the
    // requests already waiting; at most one read in flight and one more after it), so a burst of
    // notices costs one or two reads and the last read starts after the last notice. A resync after
    // a reconnection re-reads it at once, as does the offline poll when the screen gave no
    // offline-poll handler of its own (the resync handler's fallback); leaving cancels a pending
    // re-read. Registrations last as long as the channel, across enter() and leave(); the returned
    // re-read is for direct calls (after the user's own actions).
    PacedRefetch& refreshOn(QStringList types, RefetchQuery reread);
    // The same for a re-read that reports no completion (it counts as settled when it returns).
    PacedRefetch& refreshOn(QStringList types, std::function<void()> reread);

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
    void rereadAll();

    struct Refresh {
        QStringList types;
        std::unique_ptr<PacedRefetch> read;
    };

    RtClient& client_;
    TimerFactory& timers_;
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
    std::vector<Refresh> refreshes_;
};

} // namespace vl::rt
