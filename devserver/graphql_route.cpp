#include "devserver/graphql_route.h"

#include "devserver/domain/request_credentials.h"
#include "devserver/request_id.h"
#include "devserver/school_api.h"

#include <QJsonArray>

namespace vl::devserver {

HttpResponse graphqlError(int status, const QString& message, const QString& code) {
    const QJsonObject error{{"message", message}, {"extensions", QJsonObject{{"code", code}}}};
    return HttpResponse::json(status, QJsonObject{{"data", QJsonValue::Null}, {"errors", QJsonArray{error}}});
}

void installGraphqlRoute(HttpServer& server, SchoolApi& api) {
    server.route("POST", "/edu/graphql", [&api](const HttpRequest& request, HttpResponder& out) {
        const QByteArray requestId = requestIdFor(request.headers.value("x-request-id"));
        HttpResponse response;
        if (request.headers.value("x-requested-with") != "velinora") {
            response = graphqlError(403, QStringLiteral("Requests must carry the header X-Requested-With: velinora"),
                                    QStringLiteral("FORBIDDEN"));
        } else if (!api.engine()) {
            response = graphqlError(200, QStringLiteral("The school API is not available"),
                                    QStringLiteral("UNAVAILABLE"));
        } else {
            const dev::RequestCredentials credentials{
                dev::bearerToken(QString::fromUtf8(request.headers.value("authorization"))),
                QString::fromUtf8(request.headers.value("x-velinora-device")),
                QString::fromUtf8(request.headers.value("host"))};
            const gql::GraphqlResponse answer = api.engine()->handleBody(request.body, std::any(&credentials));
            response = HttpResponse::json(answer.httpStatus(), answer.body);
        }
        response.headers.set("X-Request-ID", requestId);
        out.send(std::move(response));
    }, {.maxBodyBytes = kGraphqlMaxBodyBytes});
}

} // namespace vl::devserver
