/*
 * Turns the raw failure of one GraphQL operation into the class that screens word, and answers
 * yes/no questions about it. classifyError is the hub: a failure that never reached the server is
 * Network; otherwise only the first GraphQL error is read, and a refusal code in it makes the
 * failure Graphql; everything else is Server. failureOf and isTransient build on classifyError,
 * and isRetryableKeyed builds on isTransient.
 */
#include "app/api/api_error.h"

namespace vl::api {

namespace {

// Gives a null QString when the key is absent or not a string, so callers can tell a missing value
// from an empty one.
QString textField(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QString firstCode(const ApiError& error) { return error.errors.isEmpty() ? QString() : error.errors.first().code(); }

} // namespace

QString GraphqlError::code() const { return textField(extensions, "code"); }
QString GraphqlError::reason() const { return textField(extensions, "reason"); }

ApiError ApiError::local(const QString& detail) {
    ApiError error;
    error.detail = detail;
    return error;
}

ApiError ApiError::emptyResultFailure() {
    ApiError error;
    error.reachedServer = true;
    error.emptyResult = true;
    error.detail = QStringLiteral("answer without data");
    return error;
}

// Linear, case-sensitive match against kRefusalCodes, so "forbidden" is not a refusal.
bool isRefusalCode(QStringView code) {
    for (const char* refusal : kRefusalCodes)
        if (code == QLatin1String(refusal)) return true;
    return false;
}

bool isSessionError(QStringView code) {
    return code == QLatin1String("UNAUTHENTICATED") || code == QLatin1String("WRONG_SCHOOL_HOST");
}

AppError classifyError(const ApiError& error) {
    AppError out;
    out.serverFlag = error.serverFlag;
    // Not reaching the server wins over any errors or emptyResult, while serverFlag is copied in
    // every case.
    if (!error.reachedServer) {
        out.kind = ErrorClass::Network;
        return out;
    }
    // Only the first error counts: INTERNAL followed by FORBIDDEN classifies as Server.
    if (!error.errors.isEmpty()) {
        const GraphqlError& first = error.errors.first();
        const QString code = first.code();
        if (isRefusalCode(code)) {
            out.kind = ErrorClass::Graphql;
            out.code = code;
            out.message = first.message.trimmed();
            return out;
        }
    }
    out.kind = ErrorClass::Server;
    if (error.emptyResult) out.message = QString::fromUtf16(kEmptyResultMessage);
    return out;
}

ErrorClass failureOf(const ApiError& error) {
    return classifyError(error).kind == ErrorClass::Network ? ErrorClass::Network : ErrorClass::Server;
}

QString errorReason(const ApiError& error) { return error.errors.isEmpty() ? QString() : error.errors.first().reason(); }

bool isRoomForbidden(const ApiError& error) { return errorReason(error) == QLatin1String("ROOM_FORBIDDEN"); }

bool isDeviceKeyMissing(const ApiError& error) { return errorReason(error) == QLatin1String("DEVICE_KEY_MISSING"); }

bool isTransient(const ApiError& error) {
    if (classifyError(error).kind == ErrorClass::Network) return true;
    // A status of 500 or above is transient even when the body carries a refusal, such as 503 with
    // FORBIDDEN.
    if (error.httpStatus >= 500) return true;
    return firstCode(error) == QLatin1String("UNAVAILABLE");
}

bool isRetryableKeyed(const ApiError& error) {
    // INTERNAL counts only as the first error: BAD_REQUEST then INTERNAL is not retryable.
    return isTransient(error) || firstCode(error) == QLatin1String("INTERNAL");
}

} // namespace vl::api
