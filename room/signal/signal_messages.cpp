#include "room/signal/signal_messages.h"

#include <array>

namespace vl::room::signal {

// The names of the protocol's own message kinds, in the order of the variants' alternatives.
QString kindName(const Response& response) {
    static constexpr std::array<const char*, std::variant_size_v<Response>> names = {
        "join", "update", "track_published", "track_unpublished", "mute",
        "speakers_changed", "connection_quality", "leave", "refresh_token", "pong"};
    return QString::fromLatin1(names[response.index()]);
}

QString kindName(const Request& request) {
    static constexpr std::array<const char*, std::variant_size_v<Request>> names = {
        "add_track", "mute", "subscription", "track_setting", "leave", "ping"};
    return QString::fromLatin1(names[request.index()]);
}

} // namespace vl::room::signal
