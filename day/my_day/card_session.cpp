/*
 * Reads, writes and clears the stored card session as a map of two text fields through the
 * window-storage hooks. A stored value of any other shape counts as no session.
 */
#include "day/my_day/card_session.h"

#include <QVariantMap>

namespace vl::day {
namespace {

const QString& key() {
    // Built once from the key constant and shared by every store and remove.
    static const QString k = QString::fromLatin1(kCardSessionKey);
    return k;
}

} // namespace

std::optional<CardSession> cardSessionFromValue(const QVariant& value) {
    // Only a map passes, and both fields must be non-empty QStrings, so a number for the session
    // id reads as none.
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant subject = map.value(QStringLiteral("subjectId"));
    const QVariant session = map.value(QStringLiteral("sessionId"));
    if (subject.typeId() != QMetaType::QString || session.typeId() != QMetaType::QString) return std::nullopt;
    if (subject.toString().isEmpty() || session.toString().isEmpty()) return std::nullopt;
    return CardSession{subject.toString(), session.toString()};
}

QVariant cardSessionToValue(const CardSession& session) {
    return QVariantMap{{QStringLiteral("subjectId"), session.subjectId}, {QStringLiteral("sessionId"), session.sessionId}};
}

std::optional<QString> cardSessionIdFor(const QVariant& stored, const QString& subjectId) {
    const std::optional<CardSession> session = cardSessionFromValue(stored);
    // An id comes back only when the stored pair belongs to the same non-empty subject.
    if (!session || subjectId.isEmpty() || session->subjectId != subjectId) return std::nullopt;
    return session->sessionId;
}

void storeCardSession(const WindowStorageHooks& storage, const std::optional<CardSession>& session) {
    // A pair with an empty field is cleared like none. A missing hook leaves the storage
    // untouched.
    if (session && !session->subjectId.isEmpty() && !session->sessionId.isEmpty()) {
        if (storage.write) storage.write(key(), cardSessionToValue(*session));
    } else if (storage.remove) {
        storage.remove(key());
    }
}

} // namespace vl::day
