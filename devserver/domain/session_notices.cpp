/*
 * Builds each notice as a JSON object with its type and hands it to the sink for its target.
 * Session notices go to the session sink, a superseded device goes to the sign-in sink, and an
 * admission goes to the account sink. A notice whose sink is not set is dropped without error.
 */
#include "devserver/domain/session_notices.h"

namespace vl::dev {

void SessionNotices::publish(const QString& sessionId, const QJsonObject& notice) const {
    if (sink_) sink_(sessionId, notice);
}

void SessionNotices::roomLockChanged(const QString& sessionId, bool locked) const {
    // Only the lock notice carries its new value; the other session notices carry just a type.
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("room.lock.changed")}, {QStringLiteral("locked"), locked}});
}

void SessionNotices::micPolicyChanged(const QString& sessionId) const {
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("mic.policy.changed")}});
}

void SessionNotices::lobbyChanged(const QString& sessionId) const {
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("lobby.changed")}});
}

void SessionNotices::sessionChanged(const QString& sessionId) const {
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("session.changed")}});
}

void SessionNotices::sessionEnded(const QString& sessionId, const QString& reason) const {
    // The reason is passed on as text, and nothing here checks its value.
    publish(sessionId, {{QStringLiteral("type"), QStringLiteral("session.ended")}, {QStringLiteral("reason"), reason}});
}

void SessionNotices::deviceSuperseded(const QString& sessionId, const QString& signInKey,
                                      const QString& deviceLabel) const {
    // Target notices skip publish, so they put session_id in the notice themselves.
    if (!signInSink_) return;
    signInSink_(signInKey, {{QStringLiteral("type"), QStringLiteral("device.superseded")},
                            {QStringLiteral("session_id"), sessionId},
                            {QStringLiteral("device_label"), deviceLabel}});
}

void SessionNotices::admitted(const QString& sessionId, const QString& accountId, const QString& entryId) const {
    if (!accountSink_) return;
    accountSink_(accountId, {{QStringLiteral("type"), QStringLiteral("admitted")},
                             {QStringLiteral("session_id"), sessionId},
                             {QStringLiteral("entry_id"), entryId}});
}

} // namespace vl::dev
