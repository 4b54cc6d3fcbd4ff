#pragma once
// The generated collaboration schema under a short name, plus the constants of the connection.
#include "board/proto/collab.pb.h"

#include <QtGlobal>

namespace vl::board::proto {

namespace pb = ::velinora::collab::v1;

// The protocol version this client speaks (`Hello.proto_version`).
inline constexpr quint32 kProtoVersion = 1;

// WebSocket subprotocol of the collaboration channel.
inline constexpr char kSubprotocol[] = "velinora.collab.v1";

} // namespace vl::board::proto
