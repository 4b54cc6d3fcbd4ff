#pragma once
// The school API's endpoints. Only the GraphQL and control-channel URLs are configured;
// the board collaboration URLs are derived from them.
#include <QString>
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

} // namespace vl
