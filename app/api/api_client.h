#pragma once
// The window's GraphQL client. Pipeline, in order: error inspection → header preparation →
// stale-session guard → HTTP transport. Requests go down that line; answers come back up it:
// the transport's answer is read, the guard reviews its data, then errors are inspected for a
// lost session before the caller gets the result.
#include "app/api/answer.h"
#include "app/api/answer_guard.h"
#include "app/api/documents.h"
#include "app/api/session_credentials.h"
#include "app/api/session_lost_handler.h"
#include "app/api/transport.h"
#include "common/clock.h"
#include "common/random.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <memory>

namespace vl::api {

struct ApiClientConfig {
    QUrl endpoint;                                   // the GraphQL endpoint
    Transport* transport = nullptr;                  // required; outlives the client
    SessionCredentials* credentials = nullptr;       // required; outlives the client
    const Documents* documents = nullptr;            // Documents::builtIn() when null
    AnswerGuard* guard = nullptr;                    // pass-through when null
    Random* random = nullptr;                        // request ids; SystemRandom when null
    const Clock* clock = nullptr;                    // SystemClock when null
    int timeoutMs = 30'000;                          // default time limit of one request
};

struct OperationOptions {
    int timeoutMs = 0;  // 0: the client's default
};

// A repeatable command: each call runs it once more and reports that run's result.
using Command = std::function<void(ApiDone done)>;

class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(ApiClientConfig config, QObject* parent = nullptr);
    ~ApiClient() override;

    // Runs the named operation with `variables`. `done` runs exactly once, later, never inside
    // this call; it does not run when the client is destroyed first. What `done` throws is caught
    // and reported as "api <operationName>" (common/guarded.h).
    void execute(const QString& operationName, const QJsonObject& variables, ApiDone done,
                 OperationOptions options = {});

    // The same operation as a command that may be run again (with the same variables, hence
    // the same idempotency key, and a fresh request id each run).
    Command command(const QString& operationName, const QJsonObject& variables, OperationOptions options = {});

    // Installs the application's side of the session-lost handler (once, at start).
    void setSessionLostHooks(SessionLostHooks hooks);
    // For the control channel (closed with 4401, or session.revoked): same path as an answer.
    bool reportSessionLost(std::optional<SignedOutReason> reason);

    SessionCredentials& credentials() { return *config_.credentials; }
    const Documents& documents() const { return *config_.documents; }
    // Issue numbers handed out so far (the last operation's number).
    quint64 issued() const { return issued_; }

private:
    struct Pending;
    void send(std::shared_ptr<Pending> op, const Credentials& credentials);
    void answer(const std::shared_ptr<Pending>& op, const TransportReply& reply);
    void finish(const std::shared_ptr<Pending>& op, ApiResult result);
    void failLater(const QString& operationName, ApiDone done, ApiError error);

    ApiClientConfig config_;
    std::unique_ptr<PassThroughGuard> ownGuard_;
    SessionLostHandler lost_;
    quint64 issued_ = 0;
    bool warnedUnusableToken_ = false;
};

} // namespace vl::api
