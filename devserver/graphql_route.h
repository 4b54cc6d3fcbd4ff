#pragma once
// POST /edu/graphql: the cross-site guard and body limit in front of the school API.
#include "common/http/http_server.h"

namespace vl::devserver {

constexpr qint64 kGraphqlMaxBodyBytes = 1024 * 1024;

// A GraphQL-shaped error document: {"data":null,"errors":[{"message":…,"extensions":{"code":…}}]}.
HttpResponse graphqlError(int status, const QString& message, const QString& code);

class SchoolApi;

// Serves the school API; `api` outlives the server. Without an engine every request is answered
// with an UNAVAILABLE error.
void installGraphqlRoute(HttpServer& server, SchoolApi& api);

} // namespace vl::devserver
