#pragma once
// A hand-driven socket factory for control channel tests: records every attempt (address,
// subprotocols, frames sent, close) and lets the test open, feed and close it.
#include "rt/rt_socket.h"

#include <QJsonObject>
#include <memory>
#include <vector>

namespace vl::rt::testing {

struct FakeAttempt {
    QUrl url;
    QStringList subprotocols;
    RtSocketEvents events;
    std::vector<QByteArray> sent;
    bool alive = true;          // the RtSocket object still exists
    std::optional<std::pair<int, QString>> closedByClient;
    bool closedEventFired = false;

    // Server side of the test.
    void open();
    void receive(const QString& text);
    void receive(const QJsonObject& message);
    void receiveBinary();
    // The server (or the network) closes the connection.
    void close(int code, const QString& reason = {});

    // The `type` of every frame sent, in order.
    QStringList sentTypes() const;
};

class FakeRtSockets final : public RtSocketFactory {
public:
    std::unique_ptr<RtSocket> open(const QUrl& url, const QStringList& subprotocols, RtSocketEvents events) override;

    // When true, open() fails to create a socket.
    bool failCreate = false;

    const std::vector<std::shared_ptr<FakeAttempt>>& attempts() const { return attempts_; }
    FakeAttempt& last() { return *attempts_.back(); }
    int count() const { return int(attempts_.size()); }

private:
    std::vector<std::shared_ptr<FakeAttempt>> attempts_;
};

// Answers subprotocol requests with a fixed token, synchronously.
SubprotocolSource fixedSubprotocols(QStringList list);

} // namespace vl::rt::testing
