#include "devserver/graphql_route.h"

#include "common/graphql/parser.h"
#include "devserver/control/connection_drop.h"
#include "devserver/control/dev_control.h"
#include "devserver/domain/request_credentials.h"
#include "devserver/request_id.h"
#include "devserver/school_api.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace vl::devserver {
namespace {

// What one request needs once it is allowed to run, perhaps later than it arrived.
struct PendingRequest {
    dev::RequestCredentials credentials;
    gql::GraphqlRequest graphql;
    QByteArray requestId;
    QByteArray commandKey;  // a mutation's key among the kept answers; empty when none is kept
};

// Where a request's answer comes from when it runs.
struct Service {
    SchoolApi& api;
    CommandAnswers& answers;
};

void answer(LoggedReply& reply, const QByteArray& requestId, HttpResponse response) {
    response.headers.set("X-Request-ID", requestId);
    reply.send(std::move(response));
}

// The school API's answer to the request. A mutation that already ran for the same sender and
// request id is not run again: its first answer is given (checked when it runs, so a repeat that
// arrived while the first was held still finds it).
HttpResponse realAnswer(Service service, const PendingRequest& pending) {
    if (auto first = service.answers.find(pending.commandKey)) return *first;
    gql::GraphqlEngine* engine = service.api.engine();
    if (!engine)
        return graphqlError(200, QStringLiteral("The school API is not available"), QStringLiteral("UNAVAILABLE"));
    // Resolvers read the credentials as a RequestCredentials* (not const).
    dev::RequestCredentials credentials = pending.credentials;
    const gql::GraphqlResponse result = engine->handle(pending.graphql, std::any(&credentials));
    HttpResponse response = HttpResponse::json(result.httpStatus(), result.body);
    service.answers.keep(pending.commandKey, response);
    return response;
}

void run(Service service, const PendingRequest& pending, LoggedReply& reply) {
    answer(reply, pending.requestId, realAnswer(service, pending));
}

// The planted answer, else the real one (the request runs now); none when the connection is to be
// dropped instead.
std::optional<HttpResponse> outcomeOf(Service service, const Fault& fault, const PendingRequest& pending) {
    if (fault.drop) return std::nullopt;
    if (fault.status) return HttpResponse::error(*fault.status, "forced by the test control");
    if (fault.error) return HttpResponse::json(200, forcedErrorBody(*fault.error));
    return realAnswer(service, pending);
}

void deliver(HttpServer& server, const HttpRequest& request, const QByteArray& requestId,
             std::optional<HttpResponse> response, LoggedReply reply) {
    if (response) answer(reply, requestId, std::move(*response));
    else dropConnection(server, request, std::move(reply));
}

// Delay, then: hold and run once released; or run and hold the finished answer until released;
// or run at once. Running gives the planted outcome or the real answer.
void applyFault(HttpServer& server, Service service, DevControl& control, const Fault& fault,
                const HttpRequest& request, std::shared_ptr<const PendingRequest> pending, LoggedReply reply) {
    auto afterDelay = [&server, service, &control, fault, request, pending, reply,
                       operation = operationNameOf(pending->graphql)] {
        if (fault.hold) {
            control.holds().hold(operation, control.clock().wallMs(), [&server, service, fault, request, pending, reply] {
                deliver(server, request, pending->requestId, outcomeOf(service, fault, *pending), reply);
            });
        } else if (fault.holdAnswer) {
            control.holds().hold(operation, control.clock().wallMs(),
                                 [&server, request, requestId = pending->requestId,
                                  response = outcomeOf(service, fault, *pending), reply] {
                                     deliver(server, request, requestId, response, reply);
                                 });
        } else {
            deliver(server, request, pending->requestId, outcomeOf(service, fault, *pending), reply);
        }
    };
    if (fault.delayMs > 0) control.delays().after(fault.delayMs, std::move(afterDelay));
    else afterDelay();
}

} // namespace

HttpResponse graphqlError(int status, const QString& message, const QString& code) {
    const QJsonObject error{{"message", message}, {"extensions", QJsonObject{{"code", code}}}};
    return HttpResponse::json(status, QJsonObject{{"data", QJsonValue::Null}, {"errors", QJsonArray{error}}});
}

QString operationNameOf(const gql::GraphqlRequest& request) {
    if (!request.operationName.isEmpty()) return request.operationName;
    static const QRegularExpression definition(
        QStringLiteral("(?:^|[\\s{},])(?:query|mutation|subscription)\\s+([_A-Za-z][_0-9A-Za-z]*)"));
    const QRegularExpressionMatch match = definition.match(request.query);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool runsMutation(const gql::GraphqlRequest& request) {
    if (!request.query.contains(QLatin1String("mutation"))) return false;
    const gql::ParseResult<gql::Document> document = gql::parseDocument(request.query);
    if (!document.ok()) return false;
    const gql::OperationDefinition* operation = document.value->operation(request.operationName);
    return operation && operation->type == gql::OperationType::Mutation;
}

void installGraphqlRoute(HttpServer& server, SchoolApi& api, CommandAnswers& answers, DevControl* control) {
    server.route("POST", "/edu/graphql", [&server, &api, &answers, control](const HttpRequest& request,
                                                                           HttpResponder& out) {
        const Service service{api, answers};
        RequestLog* log = control ? &control->log() : nullptr;
        LoggedReply reply(log, log ? log->begin(request) : 0, out);
        const QByteArray requestId = requestIdFor(request.headers.value("x-request-id"));
        if (request.headers.value("x-requested-with") != "velinora") {
            answer(reply, requestId,
                   graphqlError(403, QStringLiteral("Requests must carry the header X-Requested-With: velinora"),
                                QStringLiteral("FORBIDDEN")));
            return;
        }
        gql::GraphqlRequestParse parsed = gql::parseGraphqlRequest(request.body);
        if (!parsed.request) {
            // The engine words the refusal of a malformed body.
            gql::GraphqlEngine* engine = api.engine();
            if (!engine) {
                answer(reply, requestId,
                       graphqlError(200, QStringLiteral("The school API is not available"),
                                    QStringLiteral("UNAVAILABLE")));
                return;
            }
            const gql::GraphqlResponse result = engine->handleBody(request.body);
            answer(reply, requestId, HttpResponse::json(result.httpStatus(), result.body));
            return;
        }
        auto pending = std::make_shared<PendingRequest>(PendingRequest{
            dev::RequestCredentials{dev::bearerToken(QString::fromUtf8(request.headers.value("authorization"))),
                                    QString::fromUtf8(request.headers.value("x-velinora-device")),
                                    QString::fromUtf8(request.headers.value("host"))},
            std::move(*parsed.request), requestId, {}});
        // Only an id the client chose can come again; a mutation is keyed by it and its sender.
        const QByteArray sentId = request.headers.value("x-request-id");
        if (isValidRequestId(sentId) && runsMutation(pending->graphql))
            pending->commandKey = CommandAnswers::keyOf(pending->credentials.token, pending->credentials.deviceKey, sentId);
        if (control) {
            const QString operation = operationNameOf(pending->graphql);
            control->log().setOperationName(reply.logId(), operation);
            if (auto fault = control->faults().take(operation)) {
                applyFault(server, service, *control, *fault, request, std::move(pending), std::move(reply));
                return;
            }
        }
        run(service, *pending, reply);
    }, {.maxBodyBytes = kGraphqlMaxBodyBytes});
}

} // namespace vl::devserver
