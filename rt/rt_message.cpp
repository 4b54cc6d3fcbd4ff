/*
 * Checks server text frames and turns each into an RtMessage or a FrameRejection, and builds the
 * compact JSON frames the client sends. A table built on first use maps each known server type to
 * the fields it must carry. parseServerFrame consults that table after its size and JSON checks,
 * and isKnownServerType is a lookup in it. A rejection carries the problem, the type when it was
 * read, and a detail such as a byte count or a field name, never content. describe turns the
 * problem into the short words a log line uses.
 */
#include "rt/rt_message.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace vl::rt {
namespace {

// Fields every message of a type carries (the ones not marked optional); session ids are text.
const QHash<QString, QStringList>& requiredFields() {
    // A function-local static initialised by an immediately invoked lambda is built once, on the
    // first call, and the language makes that initialisation happen once even when first calls
    // race.
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        const QStringList sessionOnly = {QStringLiteral("session_id")};
        // Every type in this list requires session_id alone; types with extra identifiers are
        // inserted one by one below.
        for (const char* type : {
                 "lobby.changed", "roster.changed", "session.changed", "session.settings.changed", "session.ended",
                 "device.superseded", "hands.changed", "speak.changed", "focus.changed", "focus.status.changed",
                 "stage.changed", "hand.pins.changed", "spotlight.changed", "class.board_ui.changed",
                 "mic.policy.changed", "mic.override.changed", "participant.removed", "participant.readmitted",
                 "room.lock.changed", "host.changed", "chat.posted", "chat.message", "chat.hidden", "chat.edited",
                 "chat.recalled", "chat.direct.activity", "chat.settings.changed", "groups.changed",
                 "group.task.changed", "group.mic.changed", "group.speaking.changed", "group.hands.changed",
                 "group.present.changed", "group.visit.changed", "group.broadcast.changed", "group.broadcast.posted",
                 "group.submitted", "group.invite", "activity.timer.changed", "activity.pick.changed",
                 "activity.quickcheck.changed", "activity.plan.changed", "activity.quiz.changed",
                 "activity.quiz.progress", "activity.star.changed", "activity.star.visibility.changed",
                 "class.reactions.changed", "watching"}) {
            t.insert(QString::fromLatin1(type), sessionOnly);
        }
        t.insert(QStringLiteral("admitted"), {QStringLiteral("session_id"), QStringLiteral("entry_id")});
        t.insert(QStringLiteral("speak.invited"), {QStringLiteral("session_id"), QStringLiteral("turn_id")});
        t.insert(QStringLiteral("speak.ended"), {QStringLiteral("session_id"), QStringLiteral("turn_id")});
        t.insert(QStringLiteral("reaction"),
                 {QStringLiteral("session_id"), QStringLiteral("from_account_id"), QStringLiteral("emoji")});
        t.insert(QStringLiteral("screenshare.changed"),
                 {QStringLiteral("session_id"), QStringLiteral("share_id"), QStringLiteral("sharer_account_id"),
                  QStringLiteral("state")});
        // An empty list still makes the type known, so session.revoked and pong pass without any
        // field check.
        t.insert(QStringLiteral("session.revoked"), {});
        t.insert(QStringLiteral("bus.status"), {QStringLiteral("ok")});
        t.insert(QStringLiteral("pong"), {});
        t.insert(QStringLiteral("error"), {QStringLiteral("code")});
        return t;
    }();
    return table;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

bool isKnownServerType(const QString& type) {
    return requiredFields().contains(type);
}

QString describe(FrameProblem problem) {
    switch (problem) {
    case FrameProblem::TooLarge: return QStringLiteral("too large");
    case FrameProblem::NotJson: return QStringLiteral("not JSON");
    case FrameProblem::NotObject: return QStringLiteral("not a JSON object");
    case FrameProblem::NoType: return QStringLiteral("no text type");
    case FrameProblem::MissingField: return QStringLiteral("missing field");
    }
    // Reached only for a value outside the enumerators; the result is then an empty string.
    return {};
}

ParsedFrame parseServerFrame(const QString& text, qsizetype maxBytes) {
    const QByteArray utf8 = text.toUtf8();
    // The limit applies to UTF-8 bytes, not QString characters, so non-ASCII text counts more than
    // its length. The detail records the byte count.
    if (utf8.size() > maxBytes) return FrameRejection{FrameProblem::TooLarge, {}, QString::number(utf8.size())};

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError) return FrameRejection{FrameProblem::NotJson, {}, {}};
    if (!document.isObject()) return FrameRejection{FrameProblem::NotObject, {}, {}};

    const QJsonObject body = document.object();
    const QJsonValue type = body.value(QLatin1String("type"));
    // A numeric type or an empty string is rejected the same way as a missing type.
    if (!type.isString() || type.toString().isEmpty()) return FrameRejection{FrameProblem::NoType, {}, {}};

    RtMessage message;
    message.type = type.toString();
    // A type this client does not know is still handed to the screens (a newer server's notice
    // that some screen may take); only the fields every message shares are checked for it.
    const auto required = requiredFields().constFind(message.type);
    // This only checks presence. A required field of any JSON kind passes as long as it is not
    // null, so {"type":"error","code":0} is accepted.
    if (required != requiredFields().constEnd()) {
        for (const QString& field : *required) {
            const QJsonValue value = body.value(field);
            if (value.isUndefined() || value.isNull())
                return FrameRejection{FrameProblem::MissingField, message.type, field};
        }
    }
    // bus.status is the one type whose field kind is checked, because ok must be a boolean;
    // "ok":"yes" is rejected as missing.
    if (message.type == QLatin1String("bus.status") && !body.value(QLatin1String("ok")).isBool())
        return FrameRejection{FrameProblem::MissingField, message.type, QStringLiteral("ok")};

    const QJsonValue session = body.value(QLatin1String("session_id"));
    // This check runs for every type, known or not. {"type":"roster.changed","session_id":12}
    // passes the presence check above but fails here, as does an unknown type with a numeric or
    // empty session_id.
    if (!session.isUndefined() && !session.isNull()) {
        if (!session.isString() || session.toString().isEmpty())
            return FrameRejection{FrameProblem::MissingField, message.type, QStringLiteral("session_id")};
        message.sessionId = session.toString();
    }
    const QJsonValue version = body.value(QLatin1String("version"));
    // A version that is not a number is left unset rather than rejected.
    if (version.isDouble()) message.version = version.toDouble();
    message.body = body;
    return message;
}

// The caps array announces the chat.message capability together with each watch.
QByteArray watchFrame(const QString& sessionId) {
    return compact({{QStringLiteral("type"), QStringLiteral("watch")},
                    {QStringLiteral("session_id"), sessionId},
                    {QStringLiteral("caps"), QJsonArray{QStringLiteral("chat.message")}}});
}

QByteArray unwatchFrame(const QString& sessionId) {
    return compact({{QStringLiteral("type"), QStringLiteral("unwatch")}, {QStringLiteral("session_id"), sessionId}});
}

QByteArray pingFrame() {
    return compact({{QStringLiteral("type"), QStringLiteral("ping")}});
}

QByteArray byeFrame() {
    return compact({{QStringLiteral("type"), QStringLiteral("bye")}});
}

} // namespace vl::rt
