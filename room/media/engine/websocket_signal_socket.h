#pragma once
// SignalSocket over QWebSocket: binary and text frames with a cap on incoming message size, and
// only to addresses the check admits. A refused upgrade reports the server's HTTP status. A socket
// dropped while open finishes its closing handshake on its own.
#include "room/media/engine/signal_socket.h"

#include <QtGlobal>
#include <functional>

namespace vl::room {

// Largest incoming message accepted on a media socket.
inline constexpr qsizetype kMaxMediaSocketMessageBytes = 2 * 1024 * 1024;

// The HTTP status named in Qt's handshake error text ("… Unhandled http status code: 401 (…)"),
// or none.
std::optional<int> handshakeHttpStatus(const QString& errorText);

class WebSocketSignalSockets final : public SignalSocketFactory {
public:
    using AddressCheck = std::function<bool(const QUrl& url)>;
    // Without a check, every ws/wss address is admitted.
    explicit WebSocketSignalSockets(AddressCheck admit = {}) : admit_(std::move(admit)) {}
    std::unique_ptr<SignalSocket> open(const QUrl& url, SignalSocketEvents events) override;

private:
    AddressCheck admit_;
};

} // namespace vl::room
