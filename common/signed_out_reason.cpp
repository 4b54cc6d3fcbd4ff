/*
 * Maps raw signed-out reason texts onto a fixed list of known reasons, ignoring case and falling
 * back to EXPIRED.
 */
#include "common/signed_out_reason.h"

namespace vl {

const QStringList& signedOutReasons() {
    static const QStringList known = {
        QStringLiteral("USER_CHOICE"),   QStringLiteral("POLICY_REDUCED"), QStringLiteral("PASSWORD_RESET"),
        QStringLiteral("LOCKED"),        QStringLiteral("EXPIRED"),        QStringLiteral("SESSION_ENDED"),
        QStringLiteral("LINK_SWITCH"),   QStringLiteral("SESSION_CANCELLED"),
    };
    return known;
}

std::optional<QString> mapSignedOutReason(QStringView raw) {
    const QString upper = raw.toString().toUpper();
    // LOGOUT is tested before the list, which does not contain it; any other unknown text, the
    // empty one included, becomes EXPIRED.
    if (upper == QLatin1String("LOGOUT")) return std::nullopt;
    if (signedOutReasons().contains(upper)) return upper;
    return QString::fromLatin1(kSignedOutExpired);
}

QString sessionLossReason(QStringView raw) {
    return mapSignedOutReason(raw).value_or(QString::fromLatin1(kSignedOutExpired));
}

} // namespace vl
