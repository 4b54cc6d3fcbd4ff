#pragma once
// POST /edu/graphql: the cross-site guard and body limit in front of the school API.
#include "common/http/http_server.h"

namespace vl::devserver {

constexpr qint64 kGraphqlMaxBodyBytes = 1024 * 1024;

// A GraphQL-shaped error document: {"data":null,"errors":[{"message":…,"extensions":{"code":…}}]}.
HttpResponse graphqlError(int status, const QString& message, const QString& code);

void installGraphqlRoute(HttpServer& server);

} // namespace vl::devserver
