/*
 * Runs one GraphQL operation as a chain of asynchronous steps. execute looks up the operation and
 * gives it an issue number, then asks the credential store for credentials. send builds the HTTP
 * request and hands it to the transport. answer reads the reply, lets the guard review its data,
 * and passes the result to finish. All state for one call travels in a shared Pending held by each
 * callback, while the client is reached through QPointer, so callbacks arriving after its
 * destruction do nothing. finish and failLater are the only places that run the caller's callback,
 * each under guarded.
 */
#include "app/api/api_client.h"

#include "app/api/request_headers.h"
#include "app/api/session_loss.h"
#include "common/guarded.h"

#include <QDebug>
#include <QPointer>

namespace vl::api {

namespace {
const Clock& clockOf(const ApiClientConfig& c) { return c.clock ? *c.clock : SystemClock::instance(); }

const char* className(ErrorClass kind) {
    switch (kind) {
    case ErrorClass::Network: return "network";
    case ErrorClass::Server: return "server";
    case ErrorClass::Graphql: return "graphql";
    }
    return "?";
}
} // namespace

struct ApiClient::Pending {
    QString operationName;
    OperationKind kind = OperationKind::Query;
    bool command = false;  // changes state on the server
    QString document;
    QJsonObject variables;
    int timeoutMs = 0;
    quint64 issue = 0;
    quint64 generation = 0;
    QByteArray requestId;
    ApiDone done;
};

// lost_ is built from config_ in the initializer list, which needs config_ declared before lost_
// in the class; otherwise it would read an unmoved, empty config.
ApiClient::ApiClient(ApiClientConfig config, QObject* parent)
    : QObject(parent), config_(std::move(config)), lost_(*config_.credentials, clockOf(config_)) {
    Q_ASSERT(config_.transport && config_.credentials);
    if (!config_.documents) config_.documents = &Documents::builtIn();
    // The default guard is owned through ownGuard_, so config_.guard is never null once
    // construction ends.
    if (!config_.guard) {
        ownGuard_ = std::make_unique<PassThroughGuard>();
        config_.guard = ownGuard_.get();
    }
    if (!config_.random) config_.random = &SystemRandom::instance();
}

ApiClient::~ApiClient() = default;

void ApiClient::setSessionLostHooks(SessionLostHooks hooks) { lost_.setHooks(std::move(hooks)); }

bool ApiClient::reportSessionLost(std::optional<SignedOutReason> reason) { return lost_.report(reason); }

// Every caller's callback runs through here or finish(): what it throws is reported, never let
// through the event loop.
void ApiClient::failLater(const QString& operationName, ApiDone done, ApiError error) {
    QMetaObject::invokeMethod(
        this,
        [operationName, done = std::move(done), error = std::move(error)] {
            if (done) guarded(QStringLiteral("api ") + operationName, [&] { done(ApiResult::failure(error)); });
        },
        Qt::QueuedConnection);
}

void ApiClient::execute(const QString& operationName, const QJsonObject& variables, ApiDone done,
                        OperationOptions options) {
    auto op = std::make_shared<Pending>();
    op->operationName = operationName;
    op->variables = variables;
    op->timeoutMs = options.timeoutMs > 0 ? options.timeoutMs : config_.timeoutMs;
    // The issue number is taken before the lookup, so even an unknown operation uses one, and
    // numbers follow call order rather than answer order.
    op->issue = ++issued_;
    op->done = std::move(done);

    const auto kind = config_.documents->kindOf(operationName);
    if (!kind) {
        qWarning().noquote() << "[api] unknown operation" << operationName;
        // Even this immediate failure goes through a queued call, so done still never runs inside
        // execute.
        return failLater(operationName, std::move(op->done), ApiError::local(QStringLiteral("unknown operation")));
    }
    op->kind = *kind;
    op->command = config_.documents->changesState(operationName);
    op->document = config_.documents->documentFor(operationName);

    // Header preparation: from memory, or after the first read of the credential store.
    QPointer<ApiClient> self(this);
    config_.credentials->prepare([self, op](const bridge::Result<Credentials>& r) {
        // If the client is gone, done is dropped and never runs.
        if (!self) return;
        if (!r.ok()) {
            qWarning().noquote() << "[api]" << op->operationName << "not sent: credential store:" << r.error;
            return self->failLater(op->operationName, std::move(op->done),
                                   ApiError::local(QStringLiteral("credential store failed")));
        }
        self->send(op, r.value);
    });
}

void ApiClient::send(std::shared_ptr<Pending> op, const Credentials& credentials) {
    // The credentials' generation is kept so that a session loss found in this answer is reported
    // against the credentials the request actually used.
    op->generation = credentials.generation;
    op->requestId = newRequestId(*config_.random);
    // warnedUnusableToken_ limits this warning to once per client, however many requests follow.
    if (credentials.token && !isHeaderSafeCredential(*credentials.token) && !warnedUnusableToken_) {
        warnedUnusableToken_ = true;
        qWarning().noquote() << "[api] the stored session token cannot travel in a header; requests go without it";
    }

    TransportRequest request;
    request.url = config_.endpoint;
    request.headers = requestHeaders({op->requestId, credentials.token, credentials.deviceKey});
    request.body = requestBody(op->operationName, op->document, op->variables);
    request.timeoutMs = op->timeoutMs;
    // A command (a mutation, or a query marked as one) runs at most once per call: a connection
    // that breaks before its answer is a failure, never a silent second send.
    request.resendable = !op->command;

    QPointer<ApiClient> self(this);
    config_.transport->send(request, [self, op](const TransportReply& reply) {
        if (self) self->answer(op, reply);
    });
}

void ApiClient::answer(const std::shared_ptr<Pending>& op, const TransportReply& reply) {
    ApiResult result = readAnswer(reply, op->kind);
    // Stale-session guard: every answer with data, also partial data next to errors.
    if (!result.data.isEmpty()) config_.guard->review(op->issue, result.data);
    finish(op, std::move(result));
}

void ApiClient::finish(const std::shared_ptr<Pending>& op, ApiResult result) {
    if (result.error) {
        const ApiError& error = *result.error;
        qInfo().noquote() << "[api]" << op->operationName << op->requestId << "failed:"
                          << className(classifyError(error).kind) << error.detail;
        // A lost session is reported with the request's generation rather than the current one.
        if (const auto loss = sessionLossOf(op->operationName, error)) lost_.report(loss->reason, op->generation);
    }
    // done is moved out of op before it runs, so the Pending no longer holds the callback
    // afterwards.
    ApiDone done = std::move(op->done);
    if (done) guarded(QStringLiteral("api ") + op->operationName, [&] { done(result); });
}

Command ApiClient::command(const QString& operationName, const QJsonObject& variables, OperationOptions options) {
    QPointer<ApiClient> self(this);
    // The operation name, variables and options are captured by value, and each run goes through
    // execute anew, so it gets a fresh issue number and, in send, a fresh request id.
    return [self, operationName, variables, options](ApiDone done) {
        if (self) self->execute(operationName, variables, std::move(done), options);
    };
}

} // namespace vl::api
