#pragma once
// The control connection on the calling thread: applies the kernel's plans to a socket, three
// timers (retry, ping, dial timeout) and the reports.
#include "common/random.h"
#include "common/timer.h"
#include "rt/connection_kernel.h"
#include "rt/rt_link.h"
#include "rt/rt_socket.h"

#include <QUrl>
#include <memory>

namespace vl::rt {

class RtConnection final : public RtLink {
public:
    RtConnection(QUrl url, SubprotocolSource subprotocols, RtSocketFactory& sockets, TimerFactory& timers,
                 Random& random);
    ~RtConnection() override;
    RtConnection(const RtConnection&) = delete;
    RtConnection& operator=(const RtConnection&) = delete;

    void setEvents(RtLinkEvents events) override;
    void start() override;
    void stop() override;
    void watch(const QString& sessionId) override;
    void unwatch(const QString& sessionId) override;
    void setPingMs(qint64 ms) override;
    void networkOnline() override;
    void pageHidden() override;
    void pageShown() override;

    const RtState& state() const { return state_; }

private:
    void apply(RtPlan plan);
    void apply(const RtAction& action);
    void open(quint64 id, const QStringList& subprotocols);
    void closeSocket(quint64 id, int code, const QString& reason);
    Draw draw();

    QUrl url_;
    SubprotocolSource subprotocols_;
    RtSocketFactory& sockets_;
    Random& random_;
    RtLinkEvents events_;
    RtState state_;
    std::unique_ptr<RtSocket> socket_;
    quint64 socketId_ = 0;
    std::unique_ptr<Timer> retry_;
    std::unique_ptr<Timer> ping_;
    std::unique_ptr<Timer> dialTimeout_;
    quint64 dialTimeoutSocket_ = 0;
    // Lets late answers (subprotocols) find out that the connection is gone.
    std::shared_ptr<RtConnection*> self_;
};

} // namespace vl::rt
