/*
 * open() records each attempt as a shared FakeSocketAttempt and hands the engine a FakeSocket that
 * points to it, so the test can still drive and inspect the attempt after the socket is destroyed.
 * Calls from the client side (sendBinary) and from the server side (open, send, sendText, refuse,
 * drop) are checked against usable(). Once the socket is destroyed, closed by the client or ended
 * by the server, no more frames are recorded and no more events are fired.
 */
#include "room/media/engine/testing/fake_signal_sockets.h"

#include "room/signal/signal_codec.h"

namespace vl::room::testing {
namespace {

class FakeSocket final : public SignalSocket {
public:
    explicit FakeSocket(std::shared_ptr<FakeSocketAttempt> attempt) : attempt_(std::move(attempt)) {}
    // Marking the attempt dead stops later server calls from invoking the events of a client that
    // no longer exists.
    ~FakeSocket() override { attempt_->alive = false; }
    void sendBinary(const QByteArray& frame) override {
        if (attempt_->usable()) attempt_->sent.push_back(frame);
    }
    // Closing only sets a flag; no closed event is fired back to the client.
    void close() override { attempt_->closedByClient = true; }

private:
    std::shared_ptr<FakeSocketAttempt> attempt_;
};

} // namespace

void FakeSocketAttempt::open() {
    if (!usable()) return;
    opened = true;
    if (auto f = events.opened) f();
}

void FakeSocketAttempt::send(const signal::Response& response) { sendBytes(signal::encodeResponse(response)); }

void FakeSocketAttempt::sendBytes(const QByteArray& frame) {
    if (!usable()) return;
    if (auto f = events.binary) f(frame);
}

void FakeSocketAttempt::sendText(const QString& text) {
    if (!usable()) return;
    if (auto f = events.text) f(text);
}

void FakeSocketAttempt::refuse(int httpStatus) {
    if (!usable()) return;
    ended = true;
    // A refused upgrade never opened, so its close carries false, code 1006 and the HTTP status.
    if (auto f = events.closed) f(SocketClose{false, 1006, httpStatus});
}

void FakeSocketAttempt::drop() {
    if (!usable()) return;
    ended = true;
    if (auto f = events.closed) f(SocketClose{opened, 1006, std::nullopt});
}

std::vector<signal::Request> FakeSocketAttempt::requests() const {
    std::vector<signal::Request> out;
    for (const QByteArray& frame : sent) {
        // Frames that do not decode are skipped.
        signal::Decoded<signal::Request> d = signal::decodeRequest(frame);
        if (d.ok()) out.push_back(*d.message);
    }
    return out;
}

std::unique_ptr<SignalSocket> FakeSignalSockets::open(const QUrl& url, SignalSocketEvents events) {
    // A failed create returns null and records no attempt, so count() stays the same.
    if (failCreate) return nullptr;
    auto attempt = std::make_shared<FakeSocketAttempt>();
    attempt->url = url;
    attempt->events = std::move(events);
    attempts_.push_back(attempt);
    return std::make_unique<FakeSocket>(attempt);
}

} // namespace vl::room::testing
