#pragma once
// The window's control channel: one RtClient shared by the window's screens, connected only while
// the window is signed in. It follows the operating system's network reports, reconnects after
// drops, and turns a revoked sign-in session (close 4401, `session.revoked`) into one session-lost
// report with the mapped signed-out reason, after which it stays down until started again.
#include "common/random.h"
#include "rt/connection_kernel.h"
#include "rt/rt_client.h"
#include "rt/rt_socket.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vl::rt {

class GatedRtLink;
class NetworkWatch;
class ThreadedRtLink;

class WindowChannel final : public QObject {
    Q_OBJECT
public:
    // The application's channel: the connection runs on its own thread at `url`, asking
    // `subprotocols` (on this thread) before every attempt; the network reports come from the
    // operating system. `random` draws the reconnection back-off on the worker thread; `admit`
    // (the client's host allow-list) is asked there before each attempt.
    WindowChannel(const QUrl& url, SubprotocolSource subprotocols, Random& random = SystemRandom::instance(),
                  QObject* parent = nullptr, AddressCheck admit = {});
    // Over any link, without the operating system's network reports (tests drive both).
    explicit WindowChannel(std::unique_ptr<RtLink> link, QObject* parent = nullptr);
    // Shuts down (bye, close 1000) when still running.
    ~WindowChannel() override;

    // What the screens use (session channels mount on it).
    RtClient& client() { return *client_; }

    // Called with the signed-out reason (the mapped reason, or EXPIRED) when the server ends the
    // sign-in session; at most once per start(), later on this object's thread, never from inside
    // a report of the connection.
    void setSessionLost(std::function<void(const QString& reason)> handler) { sessionLost_ = std::move(handler); }

    // Signed in: the screens' channel may connect. Does nothing after shutdown().
    void start();
    // Signed out: `bye`, close 1000, no connection until start().
    void stop();
    // For good (quitting, the window rebuilding its session): `bye`, close 1000, and with the
    // threaded connection, waits until both have left.
    void shutdown();

    bool started() const { return started_; }
    bool isShutDown() const { return shutDown_; }

    // The connection's state, taken on its thread; none when the link is not the threaded one.
    std::optional<RtState> linkState();

private:
    void build(std::unique_ptr<RtLink> link);
    void revoked(const QString& reason);

    GatedRtLink* gate_ = nullptr;         // owned by the client
    ThreadedRtLink* threaded_ = nullptr;  // owned by the gate; null over other links
    std::unique_ptr<RtClient> client_;
    std::unique_ptr<NetworkWatch> network_;
    std::function<void(const QString&)> sessionLost_;
    bool started_ = false;
    bool shutDown_ = false;
    quint64 generation_ = 0; // one per start(): a loss report of an older start is not delivered
};

} // namespace vl::rt
