#pragma once
// The school's answer to one request for a new media-room token, as the token loop needs it. The
// live room makes the request (joining the class session again, without switching devices) and
// sorts the outcome into one of these kinds.
#include "room/media/room_connection.h"

#include <QString>
#include <functional>

namespace vl::room {

struct TokenAnswer {
    enum class Kind {
        Token,        // a new token: the room connects with it
        NetworkError, // the request did not reach the school or no answer came
        ServerError,  // the school failed (5xx and the like)
        OtherDevice,  // another device of this account is in the class
        Refused,      // any other refusal: leave the room with its flash
    };
    Kind kind = Kind::NetworkError;
    RoomConnection connection; // Token
    QString deviceLabel;       // OtherDevice
    QString flash;             // Refused: what the live room leaves with (opaque here)

    static TokenAnswer token(RoomConnection connection) { return {Kind::Token, std::move(connection), {}, {}}; }
    static TokenAnswer networkError() { return {Kind::NetworkError, {}, {}, {}}; }
    static TokenAnswer serverError() { return {Kind::ServerError, {}, {}, {}}; }
    static TokenAnswer otherDevice(QString label) { return {Kind::OtherDevice, {}, std::move(label), {}}; }
    static TokenAnswer refused(QString flash) { return {Kind::Refused, {}, {}, std::move(flash)}; }
};

// Asks the school for a new token; the answer comes back through `reply`, once, at any later time
// (or from inside the call).
using TokenReply = std::function<void(const TokenAnswer& answer)>;
using TokenAsk = std::function<void(TokenReply reply)>;

} // namespace vl::room
