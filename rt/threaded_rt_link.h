#pragma once
// The control connection on its own thread, so its socket and ping keep running while the
// interface thread is busy. Commands are posted to the worker; reports come back as queued calls
// on the thread that created the link. The subprotocol list is asked for on the creating thread.
#include "common/random.h"
#include "rt/connection_kernel.h"
#include "rt/rt_link.h"
#include "rt/rt_socket.h"

#include <QObject>
#include <QThread>
#include <QUrl>
#include <functional>

namespace vl::rt {

class RtConnection;
class WebSocketFactory;

class ThreadedRtLink final : public QObject, public RtLink {
    Q_OBJECT
public:
    // `random` and `admit` are used on the worker thread only.
    ThreadedRtLink(QUrl url, SubprotocolSource subprotocols, Random& random = SystemRandom::instance(),
                   QObject* parent = nullptr, AddressCheck admit = {});
    ~ThreadedRtLink() override;

    void setEvents(RtLinkEvents events) override;
    void start() override;
    void stop() override;
    void watch(const QString& sessionId) override;
    void unwatch(const QString& sessionId) override;
    void setPingMs(qint64 ms) override;
    void networkOnline() override;
    void pageHidden() override;
    void pageShown() override;

    // Runs `f` on the worker thread and waits for it (tests and shutdown).
    void runOnWorker(const std::function<void()>& f);
    // A copy of the connection's state, taken on the worker thread.
    RtState stateSnapshot();

private:
    void post(std::function<void(RtConnection&)> command);

    QThread thread_;
    QObject* worker_;
    bool closing_ = false;  // creating thread only
    // Owned and used on the worker thread only.
    WebSocketFactory* sockets_ = nullptr;
    RtConnection* connection_ = nullptr;
    RtLinkEvents events_;
};

} // namespace vl::rt
