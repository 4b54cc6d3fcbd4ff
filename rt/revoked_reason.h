#pragma once
// Why the server ended the viewer's sign-in session, as the control channel reports it. The raw
// reason becomes a signed-out reason through the shared mapping (common/signed_out_reason.h).
#include <QString>

namespace vl::rt {

// The reason carried by a 4401 close text: "SESSION_REVOKED:<reason>" gives the reason upper-cased;
// otherwise the text before any ":" ("SESSION_EXPIRED"); "UNAUTHENTICATED" when the text is empty.
QString revokedReasonFromClose(const QString& closeReason);

// The reason of a `session.revoked` message: upper-cased, "UNAUTHENTICATED" when absent or empty.
QString revokedReasonFromNotice(const QString& reason);

} // namespace vl::rt
