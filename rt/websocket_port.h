#pragma once
// RtSocket over QWebSocket: subprotocols in the handshake, a cap on incoming message size, text
// frames only. A socket dropped while open finishes its closing handshake on its own.
#include "rt/rt_constants.h"
#include "rt/rt_socket.h"

namespace vl::rt {

class WebSocketFactory final : public RtSocketFactory {
public:
    explicit WebSocketFactory(qsizetype maxFrameBytes = kMaxFrameBytes) : maxFrameBytes_(maxFrameBytes) {}
    std::unique_ptr<RtSocket> open(const QUrl& url, const QStringList& subprotocols, RtSocketEvents events) override;

private:
    qsizetype maxFrameBytes_;
};

} // namespace vl::rt
