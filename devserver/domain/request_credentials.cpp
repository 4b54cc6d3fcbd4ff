/*
 * Extracts the token from an Authorization header value, accepting only a Bearer scheme followed
 * by one word without spaces.
 */
#include "devserver/domain/request_credentials.h"

namespace vl::dev {

QString bearerToken(const QString& authorization) {
    const QString value = authorization.trimmed();
    const qsizetype space = value.indexOf(u' ');
    if (space <= 0 || value.left(space).compare(QLatin1String("Bearer"), Qt::CaseInsensitive) != 0) return {};
    const QString token = value.mid(space + 1).trimmed();
    // So "Bearer a b" gives empty, and a lone "Bearer" was already refused above.
    return token.contains(u' ') ? QString() : token;
}

} // namespace vl::dev
