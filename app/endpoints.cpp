/*
 * Decides the client's GraphQL and control-channel URLs from build-time macros and, outside
 * release builds, from environment overrides. It derives the two collab URLs from them and builds
 * the host allow-list from those four endpoints plus the configured host lists. currentEndpoints
 * and currentAllowList compute their result on first call and keep it for the process.
 */
#include "app/endpoints.h"

#include "shell/startup/app_config.h"

#include <QRegularExpression>

#ifndef VELINORA_BUILD_GRAPHQL_URL
// Loopback defaults, used when the build defines no URL.
#define VELINORA_BUILD_GRAPHQL_URL "http://127.0.0.1:58081/edu/graphql"
#endif
#ifndef VELINORA_BUILD_RT_URL
#define VELINORA_BUILD_RT_URL "ws://127.0.0.1:58081/edu/ws"
#endif

namespace vl {

QString collabWsFromRt(const QString& rtUrl) {
    // The last "/ws" that is followed by a query or the end of the URL.
    static const QRegularExpression lastWs(QStringLiteral("/ws(?=\\?|$)(?!.*/ws(\\?|$))"));
    QString out = rtUrl;
    const auto m = lastWs.match(out);
    if (m.hasMatch()) out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("/collab"));
    return out;
}

QString collabHttpFromGraphql(const QString& graphqlUrl) {
    if (graphqlUrl.endsWith(QLatin1String("/graphql")))
        return graphqlUrl.left(graphqlUrl.size() - 8) + QStringLiteral("/collab");
    return graphqlUrl;
}

Endpoints resolveEndpoints(const QString& buildGraphql, const QString& buildRt,
                           const std::function<QString(const char*)>& env, bool release) {
    Endpoints e{buildGraphql, buildRt, {}, {}};
    if (!release) {
        const QString g = env("VELINORA_GRAPHQL_URL");
        const QString r = env("VELINORA_RT_URL");
        if (!g.isEmpty()) e.graphql = g;
        if (!r.isEmpty()) e.rt = r;
    }
    // Derivation runs after the overrides, so the collab URLs follow any environment value.
    e.collabWs = collabWsFromRt(e.rt);
    e.collabHttp = collabHttpFromGraphql(e.graphql);
    return e;
}

namespace {
#ifdef VELINORA_RELEASE_BUILD
constexpr bool kRelease = true;
#else
constexpr bool kRelease = false;
#endif
} // namespace

api::HostAllowList clientAllowList(const Endpoints& endpoints, const QStringList& apiHosts,
                                   const QStringList& mediaHosts, const QStringList& storageHosts, bool development) {
    api::AllowListSources sources;
    sources.endpoints = {endpoints.graphql, endpoints.rt, endpoints.collabWs, endpoints.collabHttp};
    sources.apiHosts = apiHosts;
    sources.mediaHosts = mediaHosts;
    sources.storageHosts = storageHosts;
    sources.loopback = development;
    return api::makeHostAllowList(sources);
}

const api::HostAllowList& currentAllowList() {
    static const api::HostAllowList list = [] {
        // Built once, on first use, from the compiled settings; environment changes after that are
        // not seen.
        const shell::AppConfig config = shell::makeAppConfig(shell::compiledBuildSettings());
        return clientAllowList(currentEndpoints(), config.apiHosts, config.liveKitHosts, config.storageHosts,
                               !kRelease);
    }();
    return list;
}

const Endpoints& currentEndpoints() {
    constexpr bool release = kRelease;
    static const Endpoints endpoints = resolveEndpoints(
        QStringLiteral(VELINORA_BUILD_GRAPHQL_URL), QStringLiteral(VELINORA_BUILD_RT_URL),
        [](const char* name) { return qEnvironmentVariable(name); }, release);
    return endpoints;
}

} // namespace vl
