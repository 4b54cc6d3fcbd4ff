#pragma once
// The per-window control channel client shared by every screen: the count of screens using it, the
// read-outs online, bus health and network availability, and the listeners behind the screens'
// session channels. Screens listen only through a SessionChannel (which filters by session, resyncs
// and paces re-reads); the raw listener calls are its alone. Commands go to an RtLink (on its own
// thread in the application, on the test's thread in tests).
#include "rt/bus_health.h"
#include "rt/rt_link.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace vl::rt {

class RtClient {
public:
    using ListenerId = quint64;

    explicit RtClient(std::unique_ptr<RtLink> link);
    ~RtClient();
    RtClient(const RtClient&) = delete;
    RtClient& operator=(const RtClient&) = delete;

    void start();
    void stop();
    void watch(const QString& sessionId);
    void unwatch(const QString& sessionId);
    void setPingMs(qint64 ms);
    // The page is hidden for good (window closing, quitting): bye, close 1000, stop.
    void pageHidden();
    void pageShown();

    // The operating system's view of the network; its return reconnects at once.
    void setNetworkAvailable(bool available);

    // A screen starts or stops using the channel; the client stops when no screen is left.
    void acquire();
    void release();
    int users() const { return users_; }

    bool online() const { return online_; }
    BusHealth bus() const { return bus_; }
    bool networkAvailable() const { return network_; }

    // The session-lost path: called with the signed-out reason (the mapped reason, or EXPIRED).
    void setSessionLost(std::function<void(const QString& reason)> handler);

private:
    friend class SessionChannel;

    ListenerId addListener(std::function<void(const RtMessage&)> listener);
    void removeListener(ListenerId id);
    // Told whenever online, bus health or network availability changes.
    ListenerId addStatusListener(std::function<void()> listener);
    void removeStatusListener(ListenerId id);

    void deliver(const RtMessage& message);
    void statusChanged();

    std::unique_ptr<RtLink> link_;
    std::map<ListenerId, std::function<void(const RtMessage&)>> listeners_;
    std::map<ListenerId, std::function<void()>> statusListeners_;
    ListenerId nextId_ = 1;
    std::function<void(const QString&)> sessionLost_;
    int users_ = 0;
    bool online_ = false;
    bool network_ = true;
    BusHealth bus_ = BusHealth::Unknown;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vl::rt
