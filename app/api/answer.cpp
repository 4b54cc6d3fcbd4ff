/*
 * Turns one TransportReply into an ApiResult by checking in a fixed order: whether an answer
 * arrived, whether it arrived whole, whether the body is a JSON object whose `data` and `errors`
 * have usable types, then GraphQL errors, the HTTP status, and last an empty mutation result. The
 * order decides overlapping cases. GraphQL errors win over any status. A non-2xx status without
 * errors is an HTTP failure even when data came with it. A query's missing data is judged only
 * after the status check. Every failure found after a status arrived records that status.
 */
#include "app/api/answer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace vl::api {

namespace {

// For an answer that arrived but cannot be used: it sets both reachedServer and unreadable, so
// callers can tell it apart from a network failure.
ApiResult unreadable(int status, const QString& detail) {
    ApiError error;
    error.reachedServer = true;
    error.httpStatus = status;
    error.unreadable = true;
    error.detail = detail;
    return ApiResult::failure(std::move(error));
}

// An empty object also counts as all null, so a mutation answering {"data":{}} is an empty result.
bool allNull(const QJsonObject& data) {
    for (auto it = data.begin(); it != data.end(); ++it)
        if (!it.value().isNull()) return false;
    return true;
}

} // namespace

// Header names are compared case-insensitively. The first matching pair wins, and an absent header
// gives an empty array.
QByteArray TransportReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

ApiResult readAnswer(const TransportReply& reply, OperationKind kind) {
    // A status of zero or less means no HTTP answer at all. The transport's own error text is kept
    // when it gave one.
    if (reply.status <= 0) {
        ApiError error;
        error.detail = reply.error.isEmpty() ? QStringLiteral("no answer") : reply.error;
        return ApiResult::failure(std::move(error));
    }
    const int status = reply.status;
    if (!reply.complete)
        return unreadable(status, reply.error.isEmpty() ? QStringLiteral("answer cut short") : reply.error);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return unreadable(status, QStringLiteral("HTTP %1, not a JSON object").arg(status));
    const QJsonObject root = doc.object();

    const QJsonValue dataValue = root.value(QLatin1String("data"));
    // An absent or null `data` passes here, and toObject() turns both into an empty object.
    // Whether that is acceptable is decided later, by operation kind.
    if (!dataValue.isUndefined() && !dataValue.isNull() && !dataValue.isObject())
        return unreadable(status, QStringLiteral("data of the wrong type"));
    const QJsonObject data = dataValue.toObject();

    QList<GraphqlError> errors;
    const QJsonValue errorsValue = root.value(QLatin1String("errors"));
    if (!errorsValue.isUndefined() && !errorsValue.isNull()) {
        if (!errorsValue.isArray()) return unreadable(status, QStringLiteral("errors of the wrong type"));
        // An entry that is an object but lacks a string message or object extensions is kept with
        // empty values rather than rejected.
        for (const QJsonValue& entry : errorsValue.toArray()) {
            if (!entry.isObject()) return unreadable(status, QStringLiteral("an error that is not an object"));
            const QJsonObject object = entry.toObject();
            const QJsonValue message = object.value(QLatin1String("message"));
            const QJsonValue extensions = object.value(QLatin1String("extensions"));
            errors.append({message.isString() ? message.toString() : QString(),
                           extensions.isObject() ? extensions.toObject() : QJsonObject()});
        }
    }

    if (!errors.isEmpty()) {
        ApiError error;
        error.reachedServer = true;
        error.httpStatus = status;
        error.errors = std::move(errors);
        error.detail = QStringLiteral("HTTP %1, GraphQL errors").arg(status);
        // The data is kept next to the errors so that partial answers stay readable.
        return ApiResult{data, std::move(error)};
    }
    if (status < 200 || status > 299) {
        ApiError error;
        error.reachedServer = true;
        error.httpStatus = status;
        error.detail = QStringLiteral("HTTP %1").arg(status);
        return ApiResult::failure(std::move(error));
    }
    // Only null counts as empty: {"lowerHand":false} has a non-null root field and succeeds, while
    // {"giveStar":null} fails.
    if (kind == OperationKind::Mutation && (!dataValue.isObject() || allNull(data))) {
        ApiError error = ApiError::emptyResultFailure();
        error.httpStatus = status;
        return ApiResult::failure(std::move(error));
    }
    // Reached only by non-mutations whose data was absent or null.
    if (!dataValue.isObject()) return unreadable(status, QStringLiteral("answer without data or errors"));
    return ApiResult{data, std::nullopt};
}

} // namespace vl::api
