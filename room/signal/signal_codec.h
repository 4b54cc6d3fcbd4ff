#pragma once
// Signalling messages to bytes and back: livekit.SignalRequest and livekit.SignalResponse in the
// media server's Protocol Buffers encoding.
//
// Decoding never throws and never trusts the bytes: a message larger than kMaxSignalMessageBytes or
// one that does not parse is a failure; so is a message that parses but cannot be used (a mute
// without a track, a join response without the local participant). A kind this program does not
// know, or knows but does not use (the media negotiation messages, for one), is ignored. Each
// failure and each ignored kind is logged with a "[signal]" line naming the kind and the problem,
// never the content. Inside a usable message, an entry of a list that cannot be used (a participant
// without a sid, a track of an unknown type) is dropped with a log line and the rest is kept.
#include "room/signal/signal_messages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <optional>

namespace vl::room::signal {

inline constexpr std::size_t kMaxSignalMessageBytes = 2 * 1024 * 1024;

enum class DecodeProblem {
    None,
    // Failures: the message is dropped and the connection's peer misbehaved.
    TooLarge,
    Malformed,  // not a message of this protocol
    Unusable,   // parses, but lacks what its kind needs
    // Ignored: nothing to do with it.
    NoKind,         // no message kind set
    UnknownKind,    // a kind this program does not know (a newer peer)
    UnhandledKind,  // a known kind this program has no use for
};

template <class Message>
struct Decoded {
    std::optional<Message> message;  // set only when problem == None
    DecodeProblem problem = DecodeProblem::Malformed;

    bool ok() const { return problem == DecodeProblem::None; }
    bool failed() const {
        return problem == DecodeProblem::TooLarge || problem == DecodeProblem::Malformed ||
               problem == DecodeProblem::Unusable;
    }
    bool ignored() const { return !ok() && !failed(); }
};

// A participant's side.
QByteArray encodeRequest(const Request& request);
Decoded<Response> decodeResponse(QByteArrayView bytes);

// The server's side.
QByteArray encodeResponse(const Response& response);
Decoded<Request> decodeRequest(QByteArrayView bytes);

} // namespace vl::room::signal
