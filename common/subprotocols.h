#pragma once
// WebSocket subprotocol lists. The session token travels as the subprotocol "bearer.<token>"
// before the channel's own protocol.
#include <QString>
#include <QStringList>
#include <optional>

namespace vl {

inline constexpr char kRtProtocol[] = "velinora.rt.v1";
inline constexpr char kCollabProtocol[] = "velinora.collab.v1";

// True when `text` is a non-empty RFC 7230 token (ALPHA, DIGIT and !#$%&'*+-.^_`|~).
bool isHttpToken(QStringView text);

// {"bearer.<token>", protocol}, or {protocol} when `token` is empty or null. No value when the
// token cannot travel as a subprotocol: the caller must not connect (one line is logged, without
// the token).
std::optional<QStringList> subprotocolsFor(const QString& protocol, const QString& token);

} // namespace vl
