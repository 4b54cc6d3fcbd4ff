/*
 * Keeps at most one join link per window, as compact JSON text under a single key in window
 * storage. A link is first opened with its token; entering a session drops the token and records
 * the session. Ending keeps that session and records why and when it ended, and clearing removes
 * the whole record. Every call reads or rewrites the stored text directly, so short-lived stores
 * made on the same storage, such as those in the router hooks, all see the same link.
 */
#include "day/join/join_link_store.h"

#include "app/frame/router.h"
#include "app/frame/window_storage.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace vl::day {
namespace {

// Built once and then reused by every store and every call.
const QString& key() {
    static const QString k = QString::fromLatin1(kJoinLinkKey);
    return k;
}

// A missing field, or one that is not a string, reads as an empty string.
QString textOf(const QJsonObject& json, const char* name) {
    const QJsonValue v = json.value(QLatin1String(name));
    return v.isString() ? v.toString() : QString();
}

// An absent value is written as JSON null, not as an empty string.
QJsonValue textOrNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Only the exact upper-case names match; any other text gives no role.
std::optional<JoinRole> joinRoleFromName(const QString& name) {
    if (name == QLatin1String("TEACHER")) return JoinRole::Teacher;
    if (name == QLatin1String("ASSISTANT")) return JoinRole::Assistant;
    if (name == QLatin1String("STUDENT")) return JoinRole::Student;
    return std::nullopt;
}

QString joinRoleName(JoinRole role) {
    switch (role) {
    case JoinRole::Teacher: return QStringLiteral("TEACHER");
    case JoinRole::Assistant: return QStringLiteral("ASSISTANT");
    case JoinRole::Student: return QStringLiteral("STUDENT");
    }
    // Reached only for a value outside the three enumerators, and then gives an empty name.
    return {};
}

std::optional<JoinSignedOutReason> signedOutReasonFromName(const QString& name) {
    if (name == QLatin1String("SESSION_ENDED")) return JoinSignedOutReason::SessionEnded;
    if (name == QLatin1String("SESSION_CANCELLED")) return JoinSignedOutReason::SessionCancelled;
    return std::nullopt;
}

// Any reason other than SessionEnded is written as SESSION_CANCELLED.
QString signedOutReasonName(JoinSignedOutReason reason) {
    return reason == JoinSignedOutReason::SessionEnded ? QStringLiteral("SESSION_ENDED")
                                                       : QStringLiteral("SESSION_CANCELLED");
}

// Writes only the display fields. The session and subject ids are kept beside the target in the
// entered record, not inside it.
QJsonObject joinTargetToJson(const JoinTarget& t) {
    return {{QStringLiteral("role"), joinRoleName(t.role)},
            {QStringLiteral("title"), t.title},
            {QStringLiteral("subjectName"), t.subjectName},
            {QStringLiteral("className"), t.className},
            {QStringLiteral("schoolName"), t.schoolName},
            {QStringLiteral("channelName"), textOrNull(t.channelName)},
            {QStringLiteral("startsAt"), t.startsAt},
            {QStringLiteral("endsAt"), t.endsAt},
            {QStringLiteral("opensAt"), t.opensAt}};
}

// A target without a string subjectName is rejected outright. An unknown or missing role falls
// back to Student. An empty channel name is treated as none, so a null channel survives a round
// trip as absent.
std::optional<JoinTarget> joinTargetFromJson(const QJsonObject& json) {
    if (!json.value(QStringLiteral("subjectName")).isString()) return std::nullopt;
    JoinTarget t;
    t.role = joinRoleFromName(textOf(json, "role")).value_or(JoinRole::Student);
    t.title = textOf(json, "title");
    t.subjectName = textOf(json, "subjectName");
    t.className = textOf(json, "className");
    t.schoolName = textOf(json, "schoolName");
    const QString channel = textOf(json, "channelName");
    if (!channel.isEmpty()) t.channelName = channel;
    t.startsAt = textOf(json, "startsAt");
    t.endsAt = textOf(json, "endsAt");
    t.opensAt = textOf(json, "opensAt");
    return t;
}

// entered and ended are always written, as null when absent, so every saved record has the same
// keys.
QString joinLinkToText(const JoinLink& link) {
    QJsonObject json{{QStringLiteral("token"), textOrNull(link.token)},
                     {QStringLiteral("appTried"), link.appTried},
                     {QStringLiteral("endingByMe"), link.endingByMe}};
    if (link.entered)
        json.insert(QStringLiteral("entered"),
                    QJsonObject{{QStringLiteral("sessionId"), link.entered->sessionId},
                                {QStringLiteral("subjectId"), link.entered->subjectId},
                                {QStringLiteral("target"), joinTargetToJson(link.entered->target)}});
    else json.insert(QStringLiteral("entered"), QJsonValue::Null);
    if (link.ended)
        json.insert(QStringLiteral("ended"), QJsonObject{{QStringLiteral("reason"), signedOutReasonName(link.ended->reason)},
                                                         {QStringLiteral("at"), link.ended->at},
                                                         {QStringLiteral("byMe"), link.ended->byMe}});
    else json.insert(QStringLiteral("ended"), QJsonValue::Null);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// Text that fails to parse, or is not an object, gives no link at all. Parts that do not parse are
// dropped one by one instead: an empty token becomes no token, an entered record whose target is
// rejected becomes no entered session, and an unknown end reason becomes no end.
std::optional<JoinLink> joinLinkFromText(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject json = doc.object();
    JoinLink link;
    const QJsonValue token = json.value(QStringLiteral("token"));
    if (token.isString() && !token.toString().isEmpty()) link.token = token.toString();
    link.appTried = json.value(QStringLiteral("appTried")).toBool(false);
    link.endingByMe = json.value(QStringLiteral("endingByMe")).toBool(false);
    const QJsonObject entered = json.value(QStringLiteral("entered")).toObject();
    if (!entered.isEmpty()) {
        if (auto target = joinTargetFromJson(entered.value(QStringLiteral("target")).toObject()))
            link.entered = JoinEntered{entered.value(QStringLiteral("sessionId")).toString(),
                                       entered.value(QStringLiteral("subjectId")).toString(), *target};
    }
    const QJsonObject ended = json.value(QStringLiteral("ended")).toObject();
    if (!ended.isEmpty()) {
        if (auto reason = signedOutReasonFromName(ended.value(QStringLiteral("reason")).toString()))
            link.ended = JoinEnded{*reason, ended.value(QStringLiteral("at")).toString(),
                                   ended.value(QStringLiteral("byMe")).toBool(false)};
    }
    return link;
}

// Holds only a reference to the storage, so the storage must outlive the store; every other piece
// of state is read from the storage on each call.
JoinLinkStore::JoinLinkStore(frame::WindowStorage& storage) : storage_(storage) {}

std::optional<JoinLink> JoinLinkStore::link() const {
    const QVariant value = storage_.value(key());
    // A value that is missing, or not a string, reads as no link.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return joinLinkFromText(value.toString());
}

void JoinLinkStore::write(const JoinLink& link) { storage_.setValue(key(), joinLinkToText(link)); }

// Starts a fresh record, discarding any entered session or end left by an earlier link.
void JoinLinkStore::open(const QString& token) {
    JoinLink link;
    link.token = token;
    write(link);
}

void JoinLinkStore::patch(const std::function<void(JoinLink&)>& change) {
    std::optional<JoinLink> link = this->link();
    // With no stored link, nothing is changed or written.
    if (!link) return;
    change(*link);
    write(*link);
}

// Replaces the whole record, so the token is removed and cannot be redeemed again. endingByMe
// starts false and no end is recorded.
void JoinLinkStore::enter(const JoinEntered& entered) {
    JoinLink link;
    link.appTried = true;
    link.entered = entered;
    write(link);
}

// Works with or without a stored link. The entered session is kept for the end screen, and byMe
// takes the pending endingByMe flag, which is then cleared.
void JoinLinkStore::end(JoinSignedOutReason reason, const QString& at) {
    JoinLink link = this->link().value_or(JoinLink{});
    const bool byMe = link.endingByMe;
    link.token.reset();
    link.appTried = true;
    link.endingByMe = false;
    link.ended = JoinEnded{reason, at, byMe};
    write(link);
}

// The first recorded end wins; later calls leave its reason and time unchanged.
void JoinLinkStore::endOnce(JoinSignedOutReason reason, const QString& at) {
    const std::optional<JoinLink> link = this->link();
    if (link && link->ended) return;
    end(reason, at);
}

void JoinLinkStore::clear() { storage_.remove(key()); }

// An empty id never matches, even when a stored entered session has an empty id.
bool JoinLinkStore::isLinkSession(const QString& sessionId) const {
    const std::optional<JoinLink> link = this->link();
    return !sessionId.isEmpty() && link && link->entered && link->entered->sessionId == sessionId;
}

// Only a link with an entered session can be marked; without one nothing is written.
void JoinLinkStore::markEndingByMe(bool ending) {
    const std::optional<JoinLink> link = this->link();
    if (!link || !link->entered) return;
    patch([ending](JoinLink& l) { l.endingByMe = ending; });
}

// Each lambda captures the storage by reference, so the storage must outlive the hooks.
frame::JoinLinkHooks JoinLinkStore::routerHooks(frame::WindowStorage& storage) {
    frame::JoinLinkHooks hooks;
    hooks.open = [&storage](const QString& token) { JoinLinkStore(storage).open(token); };
    hooks.clear = [&storage] { JoinLinkStore(storage).clear(); };
    hooks.storeEnd = [&storage](const QString& reason) {
        // A reason that is not a link session's end leaves the link as it is.
        if (const auto mapped = signedOutReasonFromName(reason.toUpper())) JoinLinkStore(storage).end(*mapped, {});
    };
    return hooks;
}

} // namespace vl::day
