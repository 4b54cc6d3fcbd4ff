#include "devserver/domain/session_notices.h"

namespace vl::dev {

void SessionNotices::publish(const QString& sessionId, const QJsonObject& notice) const {
    if (sink_) sink_(sessionId, notice);
}

void SessionNotices::roomLockChanged(const QString& sessionId, bool locked) const {
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("room.lock.changed")}, {QStringLiteral("locked"), locked}});
}

void SessionNotices::micPolicyChanged(const QString& sessionId) const {
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("mic.policy.changed")}});
}

} // namespace vl::dev
