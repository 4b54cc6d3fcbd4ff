/*
 * Extracts the sign-in loss reason from a socket close text or a revocation notice, falling back
 * to "UNAUTHENTICATED" when there is no reason text.
 */
#include "rt/revoked_reason.h"

namespace vl::rt {
namespace {

const QString kUnauthenticated = QStringLiteral("UNAUTHENTICATED");
const QString kRevokedPrefix = QStringLiteral("SESSION_REVOKED:");

} // namespace

QString revokedReasonFromClose(const QString& closeReason) {
    // Text is required after the prefix; "SESSION_REVOKED:" alone falls through and yields
    // "SESSION_REVOKED".
    if (closeReason.startsWith(kRevokedPrefix) && closeReason.size() > kRevokedPrefix.size())
        return closeReason.mid(kRevokedPrefix.size()).toUpper();
    // The part before the first ':' is kept as is, not upper-cased: "SESSION_EXPIRED:extra" gives
    // "SESSION_EXPIRED".
    const QString head = closeReason.section(QLatin1Char(':'), 0, 0);
    return head.isEmpty() ? kUnauthenticated : head;
}

QString revokedReasonFromNotice(const QString& reason) {
    return reason.isEmpty() ? kUnauthenticated : reason.toUpper();
}

} // namespace vl::rt
