#pragma once
// What a GraphQL request tells the school about its sender, read from the HTTP headers by the
// route and handed to resolvers as the request state (a RequestCredentials*).
#include <QString>

namespace vl::dev {

struct RequestCredentials {
    QString token;      // from "Authorization: Bearer <token>", or empty
    QString deviceKey;  // "X-Velinora-Device", or empty
    QString host;       // "Host"
};

// The token of an Authorization header value "Bearer <token>" (scheme in any case), or empty.
QString bearerToken(const QString& authorization);

} // namespace vl::dev
