#pragma once
// POST /edu/graphql: the cross-site guard and body limit in front of the school API, and the test
// control's failures per operation, applied before the engine runs.
#include "common/http/http_server.h"
#include "devserver/graphql/graphql_request.h"

#include <functional>

namespace vl::devserver {

constexpr qint64 kGraphqlMaxBodyBytes = 1024 * 1024;

// A GraphQL-shaped error document: {"data":null,"errors":[{"message":…,"extensions":{"code":…}}]}.
HttpResponse graphqlError(int status, const QString& message, const QString& code);

// The operation a request runs: its "operationName", else the name of the first operation
// defined in its query, else empty.
QString operationNameOf(const gql::GraphqlRequest& request);

// True when the operation the request runs is a mutation (its query parses and names one
// operation to run, of type mutation).
bool runsMutation(const gql::GraphqlRequest& request);

class CommandAnswers;
class DevControl;
class SchoolApi;

// Serves the school API: `api`, `answers` (and `control`, when given) outlive the server. Without
// an engine every request is answered with an UNAVAILABLE error. A mutation whose sender already
// ran it with the same X-Request-ID is answered from `answers` instead of running again. With
// `control`, each request is logged and its operation's planted failure, if any, is applied: a
// delay, a hold until released, then a status, a GraphQL error, a dropped connection or the real
// answer. With a held answer the request runs at once and that outcome waits for the release.
void installGraphqlRoute(HttpServer& server, SchoolApi& api, CommandAnswers& answers, DevControl* control = nullptr);

} // namespace vl::devserver
