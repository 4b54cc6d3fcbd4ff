#pragma once
// The control connection as the per-window client sees it: commands in, reports out. The same
// interface is served on the caller's thread (RtConnection) or from a worker thread (ThreadedRtLink).
#include "rt/bus_health.h"
#include "rt/rt_message.h"

#include <functional>

namespace vl::rt {

struct RtLinkEvents {
    std::function<void(const RtMessage&)> message;
    std::function<void(bool online)> online;
    std::function<void(BusHealth)> bus;
    // The sign-in session is no longer valid: the raw reason (PASSWORD_RESET, SESSION_EXPIRED …).
    std::function<void(const QString& reason)> revoked;
};

class RtLink {
public:
    virtual ~RtLink() = default;
    virtual void setEvents(RtLinkEvents events) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void watch(const QString& sessionId) = 0;
    virtual void unwatch(const QString& sessionId) = 0;
    virtual void setPingMs(qint64 ms) = 0;
    virtual void networkOnline() = 0;
    virtual void pageHidden() = 0;
    virtual void pageShown() = 0;
};

} // namespace vl::rt
