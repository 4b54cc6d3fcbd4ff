#pragma once
// The window's GraphQL client with its normalised cache: queries follow their fetch policy,
// identical cache-first queries in flight share one request, every answer is written to the
// cache before the caller hears of it, and commands may put optimistic data on a layer until
// their answer arrives. Queries whose document is marked "# @command" or "# @network-only" (upload
// addresses, ensured boards, the network probe, signed addresses) always go to the network and
// are never shared.
#include "app/api/api_client.h"
#include "app/api/cache/fetch_policy.h"
#include "app/api/cache/normalized_cache.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace vl::api::cache {

class WatchedQuery;

struct QueryAnswer {
    QJsonObject data;               // the cache's view after the answer was written, else the answer
    std::optional<ApiError> error;  // a failed request
    bool fromCache = false;         // served by the cache, no request answered it
    bool miss = false;              // cache-only, and the cache lacks part of the answer
    bool final = true;              // false: the network's answer follows (cache-and-network)
    bool ok() const { return !error && !miss; }
};
using QueryDone = std::function<void(const QueryAnswer&)>;

struct MutateOptions {
    std::optional<QJsonObject> optimistic;  // data shown until the answer (or failure) arrives
    OperationOptions operation;
};

class CachedApiClient : public QObject {
    Q_OBJECT
public:
    // `client` should run its answers through `cache.guard()`. Both outlive this object.
    CachedApiClient(ApiClient& client, NormalizedCache& cache, QObject* parent = nullptr);
    ~CachedApiClient() override;

    // Every call is tied to a `context` object (required), as with QObject::connect: once the
    // context is destroyed, its callbacks never run (the request itself still lands in the cache).

    // `done` runs later, never inside this call: once, or twice for cache-and-network with a hit.
    void query(const QString& operationName, const QJsonObject& variables, FetchPolicy policy, const QObject* context,
               QueryDone done, OperationOptions options = {});
    // A command (mutation, or a state-changing query): always sent; the objects in its answer are
    // written to the cache at once, before `done`.
    void mutate(const QString& operationName, const QJsonObject& variables, const QObject* context, ApiDone done,
                MutateOptions options = {});
    // A query kept up to date from the cache; a child of `context`, it ends with it.
    WatchedQuery* watch(const QString& operationName, const QJsonObject& variables, FetchPolicy policy,
                        QObject* context);

    // Sign-out and session loss: empties the cache and the guard table; answers to requests sent
    // before are no longer written.
    void clear() { cache_.clear(); }

    // The sign-in session is over although no answer said so (a link session's class ended): the
    // session-lost handler runs as for a refused answer. False when it was already running.
    bool reportSessionLost(std::optional<SignedOutReason> reason) { return client_.reportSessionLost(reason); }

    // Mutations and marked queries (Documents::alwaysFromNetwork): never served from or shared by the cache.
    bool alwaysToNetwork(const QString& operationName) const;

    NormalizedCache& cache() { return cache_; }

private:
    friend class WatchedQuery;
    struct Flight;
    void fetch(const QString& operationName, const QJsonObject& variables, bool share, OperationOptions options,
               std::function<void(const QueryAnswer&)> waiter);
    void send(const QString& operationName, const QJsonObject& variables, ApiDone done, MutateOptions options);
    void land(const std::shared_ptr<Flight>& flight, const ApiResult& result);
    void later(std::function<void()> run);

    ApiClient& client_;
    NormalizedCache& cache_;
    QHash<QString, std::shared_ptr<Flight>> inFlight_;  // shareable requests by operation and variables
    QSet<WatchedQuery*> watched_;
};

} // namespace vl::api::cache
