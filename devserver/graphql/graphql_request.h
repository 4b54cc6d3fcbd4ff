#pragma once
// The JSON body of a GraphQL request over HTTP: {"query", "operationName", "variables"}.
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl::gql {

struct GraphqlRequest {
    QString query;
    QString operationName;  // empty when absent or null
    QJsonObject variables;  // empty when absent or null
};

struct GraphqlRequestParse {
    std::optional<GraphqlRequest> request;
    QString error;  // why the body is malformed (answer 400)
};

// Malformed: not JSON, not an object, no non-empty "query" string, an "operationName" that is
// not a string or null, "variables" that are not an object or null. Other keys are ignored.
GraphqlRequestParse parseGraphqlRequest(QByteArrayView body);

} // namespace vl::gql
