#pragma once
// The school API's endpoints. Only the GraphQL and control-channel URLs are configured;
// the board collaboration URLs are derived from them. With the configured API, media and storage
// hosts they make the client's network allow-list.
#include "app/api/host_allow_list.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vl {

struct Endpoints {
    QString graphql;
    QString rt;
    QString collabWs;   // control-channel URL with its last "/ws" replaced by "/collab"
    QString collabHttp; // GraphQL URL with a final "/graphql" replaced by "/collab"
};

// `env` looks up an environment variable (empty when unset). Non-release builds let
// VELINORA_GRAPHQL_URL and VELINORA_RT_URL replace the build-time values; release builds
// use only the build-time values.
Endpoints resolveEndpoints(const QString& buildGraphql, const QString& buildRt,
                           const std::function<QString(const char*)>& env, bool release);

// The endpoints of this build and process.
const Endpoints& currentEndpoints();

QString collabWsFromRt(const QString& rtUrl);
QString collabHttpFromGraphql(const QString& graphqlUrl);

// The hosts the client may reach: the four endpoints (each with its scheme and port), the API and
// media hosts over https/wss, the storage hosts over https, and in development builds any
// loopback host.
api::HostAllowList clientAllowList(const Endpoints& endpoints, const QStringList& apiHosts,
                                   const QStringList& mediaHosts, const QStringList& storageHosts, bool development);

// The allow-list of this build and process: currentEndpoints() and the build's host lists. Every
// network access manager and socket of the client is built with it.
const api::HostAllowList& currentAllowList();

} // namespace vl
