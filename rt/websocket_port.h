#pragma once
// RtSocket over QWebSocket: subprotocols in the handshake, a cap on incoming message size, text
// frames only, and only to addresses the check admits. A socket dropped while open finishes its
// closing handshake on its own.
#include "rt/rt_constants.h"
#include "rt/rt_socket.h"

namespace vl::rt {

class WebSocketFactory final : public RtSocketFactory {
public:
    // Without a check, every ws/wss address is admitted.
    explicit WebSocketFactory(AddressCheck admit = {}, qsizetype maxFrameBytes = kMaxFrameBytes)
        : admit_(std::move(admit)), maxFrameBytes_(maxFrameBytes) {}
    std::unique_ptr<RtSocket> open(const QUrl& url, const QStringList& subprotocols, RtSocketEvents events) override;

private:
    AddressCheck admit_;
    qsizetype maxFrameBytes_;
};

} // namespace vl::rt
