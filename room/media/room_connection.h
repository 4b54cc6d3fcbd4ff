#pragma once
// Where and with what the media room connects: the signalling address the school gave with the
// token, and the access token. Memory only; the token never reaches a log.
#include <QString>

namespace vl::room {

struct RoomConnection {
    QString url;
    QString token;

    bool operator==(const RoomConnection&) const = default;
};

} // namespace vl::room
