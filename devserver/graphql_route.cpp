#include "devserver/graphql_route.h"

#include "devserver/request_id.h"

#include <QJsonArray>

namespace vl::devserver {

HttpResponse graphqlError(int status, const QString& message, const QString& code) {
    const QJsonObject error{{"message", message}, {"extensions", QJsonObject{{"code", code}}}};
    return HttpResponse::json(status, QJsonObject{{"data", QJsonValue::Null}, {"errors", QJsonArray{error}}});
}

void installGraphqlRoute(HttpServer& server) {
    server.route("POST", "/edu/graphql", [](const HttpRequest& request, HttpResponder& out) {
        const QByteArray requestId = requestIdFor(request.headers.value("x-request-id"));
        HttpResponse response;
        if (request.headers.value("x-requested-with") != "velinora") {
            response = graphqlError(403, QStringLiteral("Requests must carry the header X-Requested-With: velinora"),
                                    QStringLiteral("FORBIDDEN"));
        } else {
            response = graphqlError(200, QStringLiteral("The school API is not available yet"),
                                    QStringLiteral("UNAVAILABLE"));
        }
        response.headers.set("X-Request-ID", requestId);
        out.send(std::move(response));
    }, {.maxBodyBytes = kGraphqlMaxBodyBytes});
}

} // namespace vl::devserver
