/*
 * Builds the addresses the app shows or loads from server paths and build settings; the asset
 * resolver only yields URLs on the GraphQL endpoint's own scheme, host and port.
 */
#include "app/bridge/addresses.h"

#include <QUrl>

#ifndef VELINORA_BUILD_PUBLIC_DOMAIN
// Fallback used when the build defines no public domain.
#define VELINORA_BUILD_PUBLIC_DOMAIN "velinora.test"
#endif

namespace vl::bridge {

QString bffAssetUrl(const QString& path, const QString& graphqlUrl) {
    if (path.isEmpty()) return {};
    if (!path.startsWith(QLatin1Char('/'))) return path;
    const QUrl base(graphqlUrl);
    const QUrl relative(path);
    if (!base.isValid() || base.isRelative() || base.host().isEmpty() || !relative.isValid()) return path;
    const QUrl resolved = base.resolved(relative);
    if (!resolved.isValid()) return path;
    // A path such as "//evil.example/x.png" starts with "/" but resolves to another host; it gives
    // null instead of a URL off the endpoint.
    if (resolved.scheme() != base.scheme() || resolved.host() != base.host() || resolved.port() != base.port())
        return {};
    return resolved.toString(QUrl::FullyEncoded);
}

QString schoolWebAddress(const QString& code, const QString& publicDomain) {
    return code + QLatin1Char('.') + publicDomain;
}

QString buildPublicDomain() { return QStringLiteral(VELINORA_BUILD_PUBLIC_DOMAIN); }

} // namespace vl::bridge
