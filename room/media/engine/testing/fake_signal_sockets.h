#pragma once
// Hand-driven sockets for the media room's tests: every attempt is recorded (address, frames
// sent, whether the client closed it), and the test plays the server: opens it, refuses the
// upgrade with an HTTP status, sends signalling responses or side-channel text, closes it.
#include "room/media/engine/signal_socket.h"
#include "room/signal/signal_messages.h"

#include <QUrlQuery>
#include <memory>
#include <vector>

namespace vl::room::testing {

struct FakeSocketAttempt {
    QUrl url;
    SignalSocketEvents events;
    std::vector<QByteArray> sent;
    bool alive = true;           // the socket object still exists
    bool opened = false;
    bool closedByClient = false;
    bool ended = false;          // the server side closed it

    // --- The server's side
    void open();
    void send(const signal::Response& response);
    void sendBytes(const QByteArray& frame);
    void sendText(const QString& text);
    // The upgrade is answered with this HTTP status (never opened).
    void refuse(int httpStatus);
    // The connection drops (or, before opening, cannot be made).
    void drop();

    // --- What the client did
    bool usable() const { return alive && !closedByClient && !ended; }
    // Every request sent, decoded.
    std::vector<signal::Request> requests() const;
    // The requests of one kind.
    template <class T>
    std::vector<T> sentOf() const {
        std::vector<T> out;
        for (const signal::Request& r : requests())
            if (const T* m = std::get_if<T>(&r)) out.push_back(*m);
        return out;
    }
    QString query(const char* key) const { return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded); }
};

class FakeSignalSockets final : public SignalSocketFactory {
public:
    std::unique_ptr<SignalSocket> open(const QUrl& url, SignalSocketEvents events) override;

    // When true, open() cannot make a socket.
    bool failCreate = false;

    int count() const { return int(attempts_.size()); }
    FakeSocketAttempt& at(int index) { return *attempts_.at(size_t(index)); }
    FakeSocketAttempt& last() { return *attempts_.back(); }

private:
    std::vector<std::shared_ptr<FakeSocketAttempt>> attempts_;
};

} // namespace vl::room::testing
