#pragma once
// Feeds the operating system's view of the network into the client: "no network" makes screens
// offline at once, and the network coming back reconnects without waiting for the back-off.
// Uses Qt's network information backend; without one the network counts as available.
#include <QObject>

namespace vl::rt {

class RtClient;

// True unless the system reports that the network is gone (unknown counts as available).
bool networkAvailableFrom(int reachability);

class NetworkWatch final : public QObject {
    Q_OBJECT
public:
    explicit NetworkWatch(RtClient& client, QObject* parent = nullptr);

private:
    RtClient& client_;
};

} // namespace vl::rt
