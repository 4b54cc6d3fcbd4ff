#pragma once
// What went wrong with one GraphQL operation, and the failure classes screens word differently:
// `network` (the server was not reached), `server` (the system is in trouble) and `graphql`
// (a refusal with a code).
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

namespace vl::api {

// Message of a mutation answered without data.
inline constexpr char16_t kEmptyResultMessage[] = u"Máy chủ không trả kết quả";

// Refusal codes: a first GraphQL error with one of these is class `graphql`.
inline constexpr const char* kRefusalCodes[] = {"UNAUTHENTICATED", "FORBIDDEN", "WRONG_SCHOOL_HOST",
                                                "NOT_FOUND",       "RATE_LIMITED", "BAD_REQUEST"};

struct GraphqlError {
    QString message;
    QJsonObject extensions;

    QString code() const;    // extensions.code when it is a text, else null
    QString reason() const;  // extensions.reason when it is a text, else null
};

// The raw failure of one operation, as the pipeline saw it.
struct ApiError {
    bool reachedServer = false;  // an HTTP answer (status line and headers) arrived
    int httpStatus = 0;          // 0 when no answer arrived
    QList<GraphqlError> errors;  // the answer's GraphQL errors, in order
    bool unreadable = false;     // the answer was not a readable GraphQL answer (or was cut short)
    bool emptyResult = false;    // a mutation answered without data
    bool serverFlag = false;     // marked as a server failure by serverFlagged()
    QString detail;              // for logs only; never holds credentials or addresses

    // A failure that happened before anything was sent (credential store, unknown operation).
    static ApiError local(const QString& detail);
    // The empty-result failure, for callers that find a required result missing.
    static ApiError emptyResultFailure();
};

enum class ErrorClass { Network, Server, Graphql };

struct AppError {
    ErrorClass kind = ErrorClass::Server;
    QString code;     // graphql: the refusal code
    QString message;  // graphql: the server's message, trimmed; server: the empty-result message when so
    bool serverFlag = false;

    bool operator==(const AppError&) const = default;
};

// Only the first GraphQL error is looked at.
AppError classifyError(const ApiError& error);

// `network` or `server` (a refusal counts as `server` for wording).
ErrorClass failureOf(const ApiError& error);

// extensions.reason of the first GraphQL error, or null.
QString errorReason(const ApiError& error);
bool isRoomForbidden(const ApiError& error);
bool isDeviceKeyMissing(const ApiError& error);

// UNAUTHENTICATED or WRONG_SCHOOL_HOST.
bool isSessionError(QStringView code);
bool isRefusalCode(QStringView code);

// Retryable by default: HTTP 500 or above, a first GraphQL error UNAVAILABLE, or a network failure.
bool isTransient(const ApiError& error);
// For commands that carry an idempotency key: INTERNAL is retryable too.
bool isRetryableKeyed(const ApiError& error);

} // namespace vl::api
