/*
 * Table-driven checks of readAnswer. Each case gives a raw reply and an operation kind, and
 * expects either success or a failure whose class comes from classifyError, together with the
 * expected error code, the empty-result flag and, where checked, how many data fields survive. A
 * second test checks that several GraphQL errors keep their order, messages and extensions, and
 * that the classified message is the first error's text with its spaces trimmed.
 */
#include "app/api/answer.h"

#include "app/api/testing/fake_transport.h"
#include "common/testing/qt_printers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using testing::FakeTransport;

// Sets only status, body and completeness; headers and error text keep their defaults.
TransportReply raw(int status, const QByteArray& body, bool complete = true) {
    TransportReply r;
    r.status = status;
    r.body = body;
    r.complete = complete;
    return r;
}

TEST(ReadAnswer, EveryShapeBecomesDataOrAClassifiedFailure) {
    using K = OperationKind;
    // A failure of nullopt means success is expected. The empty default code means no code is
    // expected, and dataFields of -1 skips the field count.
    struct Case {
        const char* name;
        TransportReply reply;
        K kind;
        std::optional<ErrorClass> failure;  // none: success
        QString code = {};
        bool emptyResult = false;
        int dataFields = -1;  // fields of the data kept, when checked
    };
    // Notable rows: "cut short though parseable" fails although its JSON is valid, because
    // complete is false. "HTTP 500 with data" fails because no GraphQL errors come before the
    // status check. "empty errors list is no error" succeeds. "partial data with errors" keeps
    // both data fields while still failing.
    const Case cases[] = {
        {"data", raw(200, R"({"data":{"me":{"id":"1"}}})"), K::Query, std::nullopt, {}, false, 1},
        {"query with null root field", raw(200, R"({"data":{"classSession":null}})"), K::Query, std::nullopt, {}, false, 1},
        {"mutation with data", raw(200, R"({"data":{"giveStar":{"id":"s"}}})"), K::Mutation, std::nullopt, {}, false, 1},
        {"mutation answering false", raw(200, R"({"data":{"lowerHand":false}})"), K::Mutation, std::nullopt},
        {"no server", FakeTransport::unreachable(), K::Query, ErrorClass::Network},
        {"mutation with null data", raw(200, R"({"data":null})"), K::Mutation, ErrorClass::Server, {}, true},
        {"mutation with null root field", raw(200, R"({"data":{"giveStar":null}})"), K::Mutation, ErrorClass::Server, {}, true},
        {"mutation with empty data", raw(200, R"({"data":{}})"), K::Mutation, ErrorClass::Server, {}, true},
        {"mutation without data", raw(200, R"({})"), K::Mutation, ErrorClass::Server, {}, true},
        {"query with null data", raw(200, R"({"data":null})"), K::Query, ErrorClass::Server},
        {"not JSON", raw(200, "<html>proxy</html>"), K::Query, ErrorClass::Server},
        {"empty body", raw(200, ""), K::Query, ErrorClass::Server},
        {"JSON array", raw(200, "[1,2]"), K::Query, ErrorClass::Server},
        {"truncated", raw(200, R"({"data":{"me":{"id":)"), K::Query, ErrorClass::Server},
        {"cut short though parseable", raw(200, R"({"data":{}})", false), K::Query, ErrorClass::Server},
        {"data of the wrong type", raw(200, R"({"data":[1]})"), K::Query, ErrorClass::Server},
        {"errors of the wrong type", raw(200, R"({"errors":{"message":"x"}})"), K::Query, ErrorClass::Server},
        {"error entry not an object", raw(200, R"({"errors":["x"]})"), K::Query, ErrorClass::Server},
        {"error without message or extensions", raw(200, R"({"errors":[{}]})"), K::Query, ErrorClass::Server},
        {"refusal", FakeTransport::refusal("FORBIDDEN"), K::Query, ErrorClass::Graphql, "FORBIDDEN"},
        {"refusal on HTTP 401", FakeTransport::refusal("UNAUTHENTICATED", "x", {}, 401), K::Query, ErrorClass::Graphql,
         "UNAUTHENTICATED"},
        {"partial data with errors", raw(200, R"({"data":{"a":1,"b":null},"errors":[{"message":"m","extensions":{"code":"INTERNAL"}}]})"),
         K::Query, ErrorClass::Server, {}, false, 2},
        {"empty errors list is no error", raw(200, R"({"data":{"a":1},"errors":[]})"), K::Query, std::nullopt},
        {"HTTP 500 with data", raw(500, R"({"data":{"a":1}})"), K::Query, ErrorClass::Server},
        {"HTTP 302 redirect", raw(302, ""), K::Query, ErrorClass::Server},
        {"HTTP 204", raw(204, ""), K::Mutation, ErrorClass::Server},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ApiResult result = readAnswer(c.reply, c.kind);
        // An ASSERT, so a case with the wrong outcome stops before result.error is dereferenced
        // below.
        ASSERT_EQ(result.ok(), !c.failure.has_value());
        if (c.dataFields >= 0) {
            EXPECT_EQ(result.data.size(), c.dataFields);
        }
        if (!c.failure) continue;
        // The class, code and message are those classifyError derives from the raw ApiError, not
        // fields readAnswer sets directly.
        const AppError app = classifyError(*result.error);
        EXPECT_EQ(app.kind, *c.failure);
        EXPECT_EQ(app.code, c.code);
        EXPECT_EQ(result.error->emptyResult, c.emptyResult);
        if (c.emptyResult) {
            EXPECT_EQ(app.message, QString::fromUtf16(kEmptyResultMessage));
        }
        // The httpStatus check applies only when a status arrived; the unreachable case has none
        // to compare.
        if (c.reply.status > 0) {
            EXPECT_EQ(result.error->httpStatus, c.reply.status);
        }
    }
}

TEST(ReadAnswer, KeepsEveryErrorInOrder) {
    const ApiResult result = readAnswer(
        raw(200, R"({"data":null,"errors":[{"message":" a ","extensions":{"code":"NOT_FOUND","reason":"X"}},{"message":"b"}]})"),
        OperationKind::Query);
    ASSERT_FALSE(result.ok());
    ASSERT_EQ(result.error->errors.size(), 2);
    EXPECT_EQ(result.error->errors[0].message, " a ");
    EXPECT_EQ(result.error->errors[0].reason(), "X");
    EXPECT_EQ(result.error->errors[1].message, "b");
    // The second entry has no extensions, so its code comes back as a null string, not merely an
    // empty one.
    EXPECT_TRUE(result.error->errors[1].code().isNull());
    EXPECT_EQ(classifyError(*result.error).message, "a");
}

} // namespace
} // namespace vl::api
