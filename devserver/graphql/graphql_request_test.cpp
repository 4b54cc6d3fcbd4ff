/*
 * Checks parseGraphqlRequest on one full body and on one with explicit nulls. A table of malformed
 * bodies then expects no request and the exact message for each, covering the parser's refusals in
 * the order it checks them.
 */
#include "devserver/graphql/graphql_request.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::gql;

TEST(GraphqlRequest, ReadsQueryOperationNameAndVariables) {
    const GraphqlRequestParse parsed = parseGraphqlRequest(
        R"({"query":"query ClassroomMe { me { id } }","operationName":"ClassroomMe","variables":{"a":1},"extensions":{}})");
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->query, u"query ClassroomMe { me { id } }");
    EXPECT_EQ(parsed.request->operationName, u"ClassroomMe");
    EXPECT_EQ(parsed.request->variables, (QJsonObject{{"a", 1}}));

    // Explicit nulls for operationName and variables must behave the same as absent keys.
    const GraphqlRequestParse minimal = parseGraphqlRequest(R"({"query":"{ a }","operationName":null,"variables":null})");
    ASSERT_TRUE(minimal.request);
    EXPECT_TRUE(minimal.request->operationName.isEmpty());
    EXPECT_TRUE(minimal.request->variables.isEmpty());
}

// The bare-string row expects the JSON error, not the object error, because fromJson refuses a
// top-level string. The array row parses and then fails the object check instead.
TEST(GraphqlRequest, ClassifiesMalformedBodies) {
    const struct {
        const char* body;
        const char* error;
    } rows[] = {
        {"", "The request body is not valid JSON."},
        {"{\"query\": ", "The request body is not valid JSON."},
        {"[{\"query\":\"{ a }\"}]", "The request body must be a JSON object."},
        {"\"{ a }\"", "The request body is not valid JSON."},
        {"{}", "The request must carry a \"query\" string."},
        {"{\"query\": 5}", "The request must carry a \"query\" string."},
        {"{\"query\": \"  \"}", "The request must carry a \"query\" string."},
        {"{\"query\": \"{ a }\", \"operationName\": 3}", "\"operationName\" must be a string or null."},
        {"{\"query\": \"{ a }\", \"variables\": \"{}\"}", "\"variables\" must be an object or null."},
        {"{\"query\": \"{ a }\", \"variables\": [1]}", "\"variables\" must be an object or null."},
    };
    for (const auto& row : rows) {
        // Prints the failing body, since every row shares one loop.
        SCOPED_TRACE(row.body);
        const GraphqlRequestParse parsed = parseGraphqlRequest(row.body);
        EXPECT_FALSE(parsed.request);
        EXPECT_EQ(parsed.error, QString::fromUtf8(row.error));
    }
}

} // namespace
