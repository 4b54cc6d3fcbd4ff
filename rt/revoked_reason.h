#pragma once
// Why the server ended the viewer's sign-in session, as the control channel reports it.
#include <QString>
#include <optional>

namespace vl::rt {

// The reason carried by a 4401 close text: "SESSION_REVOKED:<reason>" gives the reason upper-cased;
// otherwise the text before any ":" ("SESSION_EXPIRED"); "UNAUTHENTICATED" when the text is empty.
QString revokedReasonFromClose(const QString& closeReason);

// The reason of a `session.revoked` message: upper-cased, "UNAUTHENTICATED" when absent or empty.
QString revokedReasonFromNotice(const QString& reason);

// The signed-out reason a raw server reason maps to: upper-cased; LOGOUT gives none; a known
// reason gives itself; anything else gives EXPIRED.
std::optional<QString> mapSignedOutReason(const QString& raw);

// The reason handed to the session-lost path: the mapped reason, or EXPIRED when there is none.
QString sessionLossReason(const QString& raw);

} // namespace vl::rt
