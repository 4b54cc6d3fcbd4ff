/*
 * Fake socket factory: each open() records a FakeAttempt that the factory's list and the returned
 * FakeSocket share, so a test can still drive and inspect it after the connection destroys its
 * socket. The socket writes sends and client closes into the attempt. The attempt's server-side
 * methods call the stored events only while the socket is alive.
 */
#include "rt/testing/fake_rt_socket.h"

#include <QJsonDocument>

namespace vl::rt::testing {
namespace {

class FakeSocket final : public RtSocket {
public:
    explicit FakeSocket(std::shared_ptr<FakeAttempt> attempt) : attempt_(std::move(attempt)) {}
    // Clearing alive keeps later open, receive and close calls from reaching a connection that has
    // dropped this socket.
    ~FakeSocket() override { attempt_->alive = false; }
    void send(const QByteArray& frame) override { attempt_->sent.push_back(frame); }
    void close(int code, const QString& reason) override { attempt_->closedByClient = {code, reason}; }

private:
    std::shared_ptr<FakeAttempt> attempt_;
};

} // namespace

void FakeAttempt::open() {
    if (alive && events.opened) events.opened();
}

void FakeAttempt::receive(const QString& text) {
    if (alive && events.text) events.text(text);
}

void FakeAttempt::receive(const QJsonObject& message) {
    receive(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void FakeAttempt::receiveBinary() {
    if (alive && events.binary) events.binary();
}

void FakeAttempt::close(int code, const QString& reason) {
    // Fires the closed event at most once per attempt.
    if (!alive || closedEventFired) return;
    closedEventFired = true;
    if (events.closed) events.closed(code, reason);
}

QStringList FakeAttempt::sentTypes() const {
    QStringList types;
    for (const QByteArray& frame : sent) types << QJsonDocument::fromJson(frame).object().value("type").toString();
    return types;
}

std::unique_ptr<RtSocket> FakeRtSockets::open(const QUrl& url, const QStringList& subprotocols, RtSocketEvents events) {
    // A failed create records no attempt, so count() and last() do not see it.
    if (failCreate) return nullptr;
    auto attempt = std::make_shared<FakeAttempt>();
    attempt->url = url;
    attempt->subprotocols = subprotocols;
    attempt->events = std::move(events);
    attempts_.push_back(attempt);
    return std::make_unique<FakeSocket>(attempt);
}

SubprotocolSource fixedSubprotocols(QStringList list) {
    // Answers synchronously, within the request.
    return [list](SubprotocolAnswer answer) { answer(list); };
}

} // namespace vl::rt::testing
