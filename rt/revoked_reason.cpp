#include "rt/revoked_reason.h"

#include <QStringList>

namespace vl::rt {
namespace {

const QString kUnauthenticated = QStringLiteral("UNAUTHENTICATED");
const QString kRevokedPrefix = QStringLiteral("SESSION_REVOKED:");

} // namespace

QString revokedReasonFromClose(const QString& closeReason) {
    if (closeReason.startsWith(kRevokedPrefix) && closeReason.size() > kRevokedPrefix.size())
        return closeReason.mid(kRevokedPrefix.size()).toUpper();
    const QString head = closeReason.section(QLatin1Char(':'), 0, 0);
    return head.isEmpty() ? kUnauthenticated : head;
}

QString revokedReasonFromNotice(const QString& reason) {
    return reason.isEmpty() ? kUnauthenticated : reason.toUpper();
}

std::optional<QString> mapSignedOutReason(const QString& raw) {
    static const QStringList known = {
        QStringLiteral("USER_CHOICE"),   QStringLiteral("POLICY_REDUCED"), QStringLiteral("PASSWORD_RESET"),
        QStringLiteral("LOCKED"),        QStringLiteral("EXPIRED"),        QStringLiteral("SESSION_ENDED"),
        QStringLiteral("LINK_SWITCH"),   QStringLiteral("SESSION_CANCELLED"),
    };
    const QString upper = raw.toUpper();
    if (upper == QLatin1String("LOGOUT")) return std::nullopt;
    if (known.contains(upper)) return upper;
    return QStringLiteral("EXPIRED");
}

QString sessionLossReason(const QString& raw) {
    return mapSignedOutReason(raw).value_or(QStringLiteral("EXPIRED"));
}

} // namespace vl::rt
