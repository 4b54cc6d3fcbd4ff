/*
 * Builds the JSON objects the GraphQL layer returns, with keys named after the GraphQL fields.
 * Absent values become explicit JSON null rather than missing keys, so every listed field is
 * always present. Enumerations go out as their wire names through enumName, and instants go out as
 * ISO-8601 UTC text. toJson for a login result nests the viewer, device and field-error objects
 * built by the other functions.
 */
#include "devserver/domain/domain_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

namespace vl::dev {
namespace {

// An empty string stands for "none" in the domain structs, so it becomes null. A field therefore
// can never be sent as an empty string through this helper.
QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); }

} // namespace

// Treats the milliseconds as UTC. For example, 0 gives "1970-01-01T00:00:00.000Z", and negative
// values give instants before the epoch.
QString isoTime(qint64 utcMs) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// Unlike textOrNull, only an absent optional becomes null. A present empty string stays "".
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<int>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<bool>& value) { return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null); }
QJsonValue timeOrNull(const std::optional<qint64>& ms) { return ms ? QJsonValue(isoTime(*ms)) : QJsonValue(QJsonValue::Null); }

// The school's code, name and logo are flattened in Viewer but nested here under "school". A
// missing logo is an empty string that becomes null.
QJsonObject toJson(const Viewer& viewer) {
    return {
        {"id", viewer.id},
        {"fullName", viewer.fullName},
        {"givenName", viewer.givenName},
        {"kind", enumName(viewer.kind)},
        {"roles", QJsonArray::fromStringList(viewer.roles)},
        {"school", QJsonObject{{"code", viewer.schoolCode},
                               {"name", viewer.schoolName},
                               {"logoUrl", textOrNull(viewer.schoolLogoUrl)}}},
    };
}

// A device never seen has no lastSeenAt and is sent as null, not as an epoch time.
QJsonObject toJson(const DeviceEntry& device) {
    return {
        {"id", device.id},
        {"label", device.label},
        {"platform", enumName(device.platform)},
        {"lastSeenAt", device.lastSeenAtMs ? QJsonValue(isoTime(*device.lastSeenAtMs)) : QJsonValue(QJsonValue::Null)},
        {"current", device.current},
    };
}

// pendingAccount and deviceLimit start as null so their keys always exist. They are overwritten
// below only when the result carries them.
QJsonObject toJson(const LoginResult& result) {
    QJsonObject out{
        {"status", enumName(result.status)},
        {"message", textOrNull(result.message)},
        {"sessionToken", textOrNull(result.sessionToken)},
        {"passwordChangeTicket", textOrNull(result.passwordChangeTicket)},
        {"pendingAccount", QJsonValue::Null},
        {"viewer", result.viewer ? QJsonValue(toJson(*result.viewer)) : QJsonValue(QJsonValue::Null)},
        {"deviceLimit", QJsonValue::Null},
        {"retryAfterSeconds", result.retryAfterSeconds ? QJsonValue(*result.retryAfterSeconds) : QJsonValue(QJsonValue::Null)},
    };
    if (result.pendingAccount) {
        out.insert("pendingAccount", QJsonObject{{"fullName", result.pendingAccount->fullName},
                                                 {"givenName", result.pendingAccount->givenName},
                                                 {"kind", enumName(result.pendingAccount->kind)}});
    }
    // The asking machine goes under "current", separately from "others", and keeps the order of
    // the others vector.
    if (result.deviceLimit) {
        QJsonArray others;
        for (const DeviceEntry& device : result.deviceLimit->others) others.append(toJson(device));
        out.insert("deviceLimit", QJsonObject{{"ticket", result.deviceLimit->ticket},
                                              {"maxDevices", result.deviceLimit->maxDevices},
                                              {"current", toJson(result.deviceLimit->current)},
                                              {"others", others}});
    }
    // Always inserted, as an empty array when there are no field errors, never as null.
    QJsonArray fieldErrors;
    for (const FieldError& error : result.fieldErrors)
        fieldErrors.append(QJsonObject{{"field", error.field},
                                       {"code", error.code},
                                       {"message", error.message}});
    out.insert("fieldErrors", fieldErrors);
    return out;
}

QJsonObject schoolJson(const School& school) {
    return {{"code", school.code}, {"name", school.name}, {"logoUrl", textOrNull(school.logoUrl())}};
}

// reason is included only when non-empty, and revokedReason only when set. The extensions object
// always has at least code.
QJsonObject errorJson(const Refusal& refusal) {
    QJsonObject extensions{{"code", refusal.code}};
    if (!refusal.reason.isEmpty()) extensions.insert("reason", refusal.reason);
    if (refusal.revokedReason) extensions.insert("revokedReason", enumName(*refusal.revokedReason));
    return {{"message", refusal.message}, {"extensions", extensions}};
}

} // namespace vl::dev
