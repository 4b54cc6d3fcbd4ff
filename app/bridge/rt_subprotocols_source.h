#pragma once
// The control channel's subprotocol list from the window's bridge (its stored token): a failed
// read or an unusable token gives no list. Answers no list once the bridge is gone.
#include "rt/rt_socket.h"

namespace vl::bridge {

class Bridge;

rt::SubprotocolSource rtSubprotocolsFrom(const Bridge& bridge);

} // namespace vl::bridge
