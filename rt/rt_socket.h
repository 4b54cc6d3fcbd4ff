#pragma once
// The socket under the control connection, behind an interface so tests drive it by hand.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vl::rt {

// What one socket reports. None of these is called after the socket object is destroyed, and
// `closed` is called at most once.
struct RtSocketEvents {
    std::function<void()> opened;
    std::function<void(const QString& text)> text;
    std::function<void()> binary;
    // Also for an attempt that never opened (refused, failed handshake).
    std::function<void(int code, const QString& reason)> closed;
};

class RtSocket {
public:
    virtual ~RtSocket() = default;
    virtual void send(const QByteArray& frame) = 0;
    // Closes with a close frame when open; an attempt still connecting is abandoned.
    virtual void close(int code, const QString& reason) = 0;
};

// Whether the client may connect to `url` (its host allow-list); a refused address fails like a
// socket that cannot be created. Called on the connection's thread.
using AddressCheck = std::function<bool(const QUrl& url)>;

class RtSocketFactory {
public:
    virtual ~RtSocketFactory() = default;
    // Starts connecting; null when the socket cannot be created. Events are never called from
    // within open() itself, except `closed` for an attempt that fails at once.
    virtual std::unique_ptr<RtSocket> open(const QUrl& url, const QStringList& subprotocols, RtSocketEvents events) = 0;
};

// Asks for the subprotocol list of one attempt and answers once, possibly later; no value means
// "do not connect" (no usable token). Called on the connection's thread.
using SubprotocolAnswer = std::function<void(std::optional<QStringList>)>;
using SubprotocolSource = std::function<void(SubprotocolAnswer answer)>;

} // namespace vl::rt
