#pragma once
// The control channel's subprotocol list, built from the stored session token before every
// connection attempt.
#include "rt/rt_socket.h"

#include <QString>
#include <functional>
#include <optional>

namespace vl::rt {

// Reads the stored session token and answers once: the token (empty when none is stored), or no
// value when it could not be read.
using TokenReader = std::function<void(std::function<void(std::optional<QString> token)> answer)>;

// "bearer.<token>" then "velinora.rt.v1"; only "velinora.rt.v1" without a stored token. A token
// that cannot travel as a subprotocol, or a failed read, gives no list (a log line without the
// token is written): the attempt counts as failed and is retried, never sent unauthenticated.
SubprotocolSource rtSubprotocols(TokenReader reader);

} // namespace vl::rt
