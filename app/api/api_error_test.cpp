/*
 * Table-driven tests of the error helpers. Small builders produce an ApiError that reached the
 * server with a given status and GraphQL errors, or one marked unreadable. Each table row names
 * its case, and SCOPED_TRACE shows that name when a check fails. The cases pin the rules that
 * classification reads only the first error, that codes match case-sensitively, that reasons must
 * be strings, and where the transient and keyed retry rules draw their lines.
 */
#include "app/api/api_error.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::api {
namespace {

// Defaults to status 200, so an error is marked reached without any server-side failure status.
ApiError answered(int status = 200) {
    ApiError e;
    e.reachedServer = true;
    e.httpStatus = status;
    return e;
}

ApiError withErrors(QList<GraphqlError> errors, int status = 200) {
    ApiError e = answered(status);
    e.errors = std::move(errors);
    return e;
}

// A null code or reason is left out of extensions, so "no code" tests an absent key rather than an
// empty string.
GraphqlError gql(const QString& code, const QString& message = {}, const QString& reason = {}) {
    QJsonObject ext;
    if (!code.isNull()) ext.insert("code", code);
    if (!reason.isNull()) ext.insert("reason", reason);
    return {message, ext};
}

ApiError unreadable() {
    ApiError e = answered();
    e.unreadable = true;
    return e;
}

TEST(ApiError, ClassifiesByReachAndFirstErrorOnly) {
    struct Case {
        const char* name;
        ApiError error;
        AppError expected;
    };
    // The expected message for the empty-result case, built the same way classifyError builds it.
    const QString empty = QString::fromUtf16(kEmptyResultMessage);
    // For example, "  Thử lại sau 1 phút.\n" must come back trimmed, and 403 with FORBIDDEN is
    // Graphql because the HTTP status is not consulted for classification.
    const Case cases[] = {
        {"not reached", ApiError::local("connection refused"), {ErrorClass::Network, {}, {}}},
        {"HTTP 502 without body", answered(502), {ErrorClass::Server, {}, {}}},
        {"unreadable answer", unreadable(), {ErrorClass::Server, {}, {}}},
        {"empty result", ApiError::emptyResultFailure(), {ErrorClass::Server, {}, empty}},
        {"INTERNAL", withErrors({gql("INTERNAL", "boom")}), {ErrorClass::Server, {}, {}}},
        {"UNAVAILABLE", withErrors({gql("UNAVAILABLE", "later")}), {ErrorClass::Server, {}, {}}},
        {"unknown code", withErrors({gql("SOMETHING_NEW", "x")}), {ErrorClass::Server, {}, {}}},
        {"no code", withErrors({gql(QString(), "x")}), {ErrorClass::Server, {}, {}}},
        {"RATE_LIMITED with its trimmed message", withErrors({gql("RATE_LIMITED", "  Thử lại sau 1 phút.\n")}),
         {ErrorClass::Graphql, "RATE_LIMITED", "Thử lại sau 1 phút."}},
        {"refusal in an HTTP 403", withErrors({gql("FORBIDDEN", "no")}, 403), {ErrorClass::Graphql, "FORBIDDEN", "no"}},
        {"UNAUTHENTICATED", withErrors({gql("UNAUTHENTICATED", "")}), {ErrorClass::Graphql, "UNAUTHENTICATED", ""}},
        {"WRONG_SCHOOL_HOST", withErrors({gql("WRONG_SCHOOL_HOST", "h")}), {ErrorClass::Graphql, "WRONG_SCHOOL_HOST", "h"}},
        {"NOT_FOUND", withErrors({gql("NOT_FOUND", "n")}), {ErrorClass::Graphql, "NOT_FOUND", "n"}},
        {"BAD_REQUEST", withErrors({gql("BAD_REQUEST", "b")}), {ErrorClass::Graphql, "BAD_REQUEST", "b"}},
        {"a later refusal is not looked at", withErrors({gql("INTERNAL", "a"), gql("FORBIDDEN", "b")}),
         {ErrorClass::Server, {}, {}}},
        {"the first refusal decides", withErrors({gql("NOT_FOUND", "a"), gql("INTERNAL", "b")}),
         {ErrorClass::Graphql, "NOT_FOUND", "a"}},
        {"code case matters", withErrors({gql("forbidden", "x")}), {ErrorClass::Server, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AppError got = classifyError(c.error);
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.code, c.expected.code);
        EXPECT_EQ(got.message, c.expected.message);
        // Graphql folds into Server for failureOf, so only Network stays distinct.
        EXPECT_EQ(failureOf(c.error), c.expected.kind == ErrorClass::Network ? ErrorClass::Network : ErrorClass::Server);
    }
}

TEST(ApiError, ReasonsOfTheFirstError) {
    struct Case {
        const char* name;
        ApiError error;
        QString reason;
        bool roomForbidden;
        bool deviceKeyMissing;
    };
    // A reason set only on the second error, or a non-string reason such as 3, yields a null
    // reason.
    const Case cases[] = {
        {"room forbidden", withErrors({gql("FORBIDDEN", "x", "ROOM_FORBIDDEN")}), "ROOM_FORBIDDEN", true, false},
        {"device key missing", withErrors({gql("UNAUTHENTICATED", "x", "DEVICE_KEY_MISSING")}), "DEVICE_KEY_MISSING",
         false, true},
        {"reason on the second error only", withErrors({gql("FORBIDDEN"), gql("FORBIDDEN", "", "ROOM_FORBIDDEN")}),
         QString(), false, false},
        {"reason that is not a text", withErrors({{"x", QJsonObject{{"code", "FORBIDDEN"}, {"reason", 3}}}}), QString(),
         false, false},
        {"network failure", ApiError::local("down"), QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorReason(c.error), c.reason);
        // QString equality treats null and empty alike, so null-ness is checked on its own.
        EXPECT_EQ(errorReason(c.error).isNull(), c.reason.isNull());
        EXPECT_EQ(isRoomForbidden(c.error), c.roomForbidden);
        EXPECT_EQ(isDeviceKeyMissing(c.error), c.deviceKeyMissing);
    }
}

TEST(ApiError, SessionCodes) {
    EXPECT_TRUE(isSessionError(u"UNAUTHENTICATED"));
    EXPECT_TRUE(isSessionError(u"WRONG_SCHOOL_HOST"));
    // Only the two exact uppercase codes are session errors; lower case, empty and similar-looking
    // codes are not.
    for (const char16_t* code : {u"FORBIDDEN", u"unauthenticated", u"", u"SESSION_EXPIRED"}) EXPECT_FALSE(isSessionError(code));
}

TEST(ApiError, TransientAndKeyedRetryRules) {
    struct Case {
        const char* name;
        ApiError error;
        bool transient;
        bool keyed;
    };
    // 499 sits just below the 500 bound; INTERNAL is retryable only when keyed, and an unreadable
    // 200 or an empty result is never retried.
    const Case cases[] = {
        {"network", ApiError::local("refused"), true, true},
        {"HTTP 500", answered(500), true, true},
        {"HTTP 503 with a refusal body", withErrors({gql("FORBIDDEN")}, 503), true, true},
        {"HTTP 499", answered(499), false, false},
        {"UNAVAILABLE", withErrors({gql("UNAVAILABLE")}), true, true},
        {"INTERNAL", withErrors({gql("INTERNAL")}), false, true},
        {"INTERNAL second", withErrors({gql("BAD_REQUEST"), gql("INTERNAL")}), false, false},
        {"FORBIDDEN", withErrors({gql("FORBIDDEN")}), false, false},
        {"RATE_LIMITED", withErrors({gql("RATE_LIMITED")}), false, false},
        {"unreadable 200", unreadable(), false, false},
        {"empty result", ApiError::emptyResultFailure(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTransient(c.error), c.transient);
        EXPECT_EQ(isRetryableKeyed(c.error), c.keyed);
    }
}

} // namespace
} // namespace vl::api
