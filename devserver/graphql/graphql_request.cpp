/*
 * Checks the JSON envelope of an HTTP GraphQL request and returns either a GraphqlRequest or the
 * reason it is malformed. The checks run in a fixed order and stop at the first failure, so each
 * bad body gets exactly one message.
 */
#include "devserver/graphql/graphql_request.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vl::gql {

GraphqlRequestParse parseGraphqlRequest(QByteArrayView body) {
    GraphqlRequestParse result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QStringLiteral("The request body is not valid JSON.");
        return result;
    }
    // A top-level array parses as JSON and is refused here as not being an object. The tests show
    // that a bare top-level string already fails fromJson.
    if (!document.isObject()) {
        result.error = QStringLiteral("The request body must be a JSON object.");
        return result;
    }
    const QJsonObject object = document.object();
    const QJsonValue query = object.value(QStringLiteral("query"));
    // A query made only of whitespace counts as missing.
    if (!query.isString() || query.toString().trimmed().isEmpty()) {
        result.error = QStringLiteral("The request must carry a \"query\" string.");
        return result;
    }
    const QJsonValue operationName = object.value(QStringLiteral("operationName"));
    if (!operationName.isUndefined() && !operationName.isNull() && !operationName.isString()) {
        result.error = QStringLiteral("\"operationName\" must be a string or null.");
        return result;
    }
    const QJsonValue variables = object.value(QStringLiteral("variables"));
    if (!variables.isUndefined() && !variables.isNull() && !variables.isObject()) {
        result.error = QStringLiteral("\"variables\" must be an object or null.");
        return result;
    }
    // For undefined or null values, toString and toObject give empty results, which is how absent
    // and null both become the empty defaults.
    result.request = GraphqlRequest{query.toString(), operationName.toString(), variables.toObject()};
    return result;
}

} // namespace vl::gql
