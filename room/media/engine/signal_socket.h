#pragma once
// The WebSocket under the media room's signalling and the synthetic media side channel, behind an
// interface so tests drive it by hand.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vl::room {

// How a socket ended. `httpStatus` is set when the server answered the upgrade with another HTTP
// status (401 for a refused token); `opened` tells whether the socket was ever open.
struct SocketClose {
    bool opened = false;
    int code = 0;
    std::optional<int> httpStatus;
};

// What one socket reports. None of these is called after the socket object is destroyed, none is
// called from inside open(), and `closed` is called at most once.
struct SignalSocketEvents {
    std::function<void()> opened;
    std::function<void(const QByteArray& frame)> binary;
    std::function<void(const QString& frame)> text;
    // Also for an attempt that never opened (refused, failed handshake, unreachable).
    std::function<void(const SocketClose& close)> closed;
};

class SignalSocket {
public:
    virtual ~SignalSocket() = default;
    virtual void sendBinary(const QByteArray& frame) = 0;
    // Closes with a close frame when open; an attempt still connecting is abandoned. No `closed`
    // event follows a close asked for here.
    virtual void close() = 0;
};

class SignalSocketFactory {
public:
    virtual ~SignalSocketFactory() = default;
    // Starts connecting; null when the address is not usable or not allowed.
    virtual std::unique_ptr<SignalSocket> open(const QUrl& url, SignalSocketEvents events) = 0;
};

} // namespace vl::room
