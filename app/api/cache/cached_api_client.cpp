/*
 * Answers GraphQL queries from, or through, a NormalizedCache according to each call's fetch
 * policy, and sends commands with optional optimistic data. query() chooses the path. Commands and
 * names the cache cannot compile go straight to send(). Cache reads are posted through later().
 * Network reads go to fetch(), which groups callers of one operation and its variables under a
 * Flight in inFlight_. land() writes each successful answer to the cache and gives every waiter
 * the cache's re-read view. The cache epoch is taken when a request leaves and compared when it
 * answers, so answers to requests sent before clear() never reach the new cache.
 */
#include "app/api/cache/cached_api_client.h"

#include "app/api/cache/canonical_key.h"
#include "app/api/cache/watched_query.h"

#include <QDebug>

namespace vl::api::cache {

// One request and every callback waiting on it; the variables and epoch are kept so land() can
// write the answer as it was asked.
struct CachedApiClient::Flight {
    QString key;
    QString operationName;
    QJsonObject variables;
    quint64 epoch = 0;
    std::vector<std::function<void(const QueryAnswer&)>> waiters;
};

CachedApiClient::CachedApiClient(ApiClient& client, NormalizedCache& cache, QObject* parent)
    : QObject(parent), client_(client), cache_(cache) {}

// Watched queries belong to their context, not to this object, and can outlive it; each is
// detached here, and the test then expects the cache's watch count to be zero.
CachedApiClient::~CachedApiClient() {
    for (WatchedQuery* q : std::as_const(watched_)) q->detach();
}

bool CachedApiClient::alwaysToNetwork(const QString& operationName) const {
    return client_.documents().alwaysFromNetwork(operationName);
}

// The queued call runs on a later turn of the event loop, which keeps `done` out of the caller's
// own call; Qt drops it if this object is destroyed first.
void CachedApiClient::later(std::function<void()> run) {
    QMetaObject::invokeMethod(this, std::move(run), Qt::QueuedConnection);
}

namespace {

// `done`, run only while `context` lives.
template <typename Answer>
std::function<void(const Answer&)> tiedTo(const QObject* context, std::function<void(const Answer&)> done) {
    Q_ASSERT_X(context, "CachedApiClient", "every call needs a context object");
    if (!context) qWarning("[api] a call without a context object: its answer goes nowhere");
    // Holding the context as a QPointer makes a destroyed context read as null, so `done` is
    // skipped; a context that was null from the start never runs it either.
    return [context = QPointer<const QObject>(context), done = std::move(done)](const Answer& answer) {
        if (context && done) done(answer);
    };
}

} // namespace

void CachedApiClient::query(const QString& operationName, const QJsonObject& variables, FetchPolicy policy,
                            const QObject* context, QueryDone whenDone, OperationOptions options) {
    // Wrapping comes first so that every path below, the straight-through one included, stays tied
    // to the context.
    const QueryDone done = tiedTo(context, std::move(whenDone));
    const Operation op = cache_.operation(operationName);
    // A null `op` means the cache could not compile the name; the call still reaches the client,
    // and the test expects an error answer with no request sent.
    if (alwaysToNetwork(operationName) || !op || !op->isQuery()) {
        // Commands, and names the cache cannot compile: straight through, as the client answers.
        send(operationName, variables, [done](const ApiResult& r) { done(QueryAnswer{r.data, r.error}); },
             {std::nullopt, options});
        return;
    }
    std::optional<QJsonObject> cached;
    // NetworkOnly skips the read so it never hands out data older than its own answer.
    if (policy != FetchPolicy::NetworkOnly) cached = cache_.read(op, variables);

    switch (policy) {
    case FetchPolicy::CacheOnly:
        // A miss is still a posted answer: empty data, fromCache and miss both true, so ok() is
        // false.
        later([done, cached] { done(QueryAnswer{cached.value_or(QJsonObject()), std::nullopt, true, !cached}); });
        return;
    case FetchPolicy::CacheFirst:
        if (cached) {
            later([done, data = *cached] { done(QueryAnswer{data, std::nullopt, true}); });
            return;
        }
        // Only this cache-first path passes share=true, which lets a second identical caller join
        // the flight already out.
        fetch(operationName, variables, true, options, done);
        return;
    case FetchPolicy::CacheAndNetwork: {
        // The cached answer goes first, unless the network's somehow beat it.
        auto answered = std::make_shared<bool>(false);
        if (cached)
            later([done, answered, data = *cached] {
                if (!*answered) done(QueryAnswer{data, std::nullopt, true, false, false});
            });
        fetch(operationName, variables, false, options, [done, answered](const QueryAnswer& a) {
            *answered = true;
            done(a);
        });
        return;
    }
    // share=false, so a forced re-read never joins a request sent before it.
    case FetchPolicy::NetworkOnly: fetch(operationName, variables, false, options, done); return;
    }
}

void CachedApiClient::fetch(const QString& operationName, const QJsonObject& variables, bool share,
                            OperationOptions options, std::function<void(const QueryAnswer&)> waiter) {
    // For SessionState with {"id":"s-1"} the key is SessionState, a newline, then {"id":"s-1"};
    // stableJson sorts keys, so the order of the variables makes no difference.
    const QString key = operationName + QLatin1Char('\n') + stableJson(variables);
    if (share) {
        const auto it = inFlight_.constFind(key);
        // A flight from before the last clear() is not joined, since its answer will not be
        // written to the cache.
        if (it != inFlight_.constEnd() && it.value()->epoch == cache_.epoch()) {
            it.value()->waiters.push_back(std::move(waiter));
            return;
        }
    }
    // A request of its own; later shareable callers join this newest one.
    auto flight = std::make_shared<Flight>();
    flight->key = key;
    flight->operationName = operationName;
    flight->variables = variables;
    flight->epoch = cache_.epoch();
    flight->waiters.push_back(std::move(waiter));
    // QHash::insert replaces any older flight under this key, even when share is false, so later
    // shareable callers join the newest request.
    inFlight_.insert(key, flight);
    QPointer<CachedApiClient> self(this);
    client_.execute(
        operationName, variables,
        [self, flight](const ApiResult& result) {
            if (self) self->land(flight, result);
        },
        options);
}

void CachedApiClient::land(const std::shared_ptr<Flight>& flight, const ApiResult& result) {
    const auto it = inFlight_.constFind(flight->key);
    // The entry is removed only while it is still this flight; a newer flight under the same key
    // stays for its own answer.
    if (it != inFlight_.constEnd() && it.value() == flight) inFlight_.remove(flight->key);

    QueryAnswer answer{result.data, result.error};
    // An answer to a request sent before the cache was cleared belongs to the old session.
    if (result.ok() && flight->epoch == cache_.epoch()) {
        const Operation op = cache_.operation(flight->operationName);
        cache_.write(op, flight->variables, result.data);
        // What the screen sees is the cache's view: merged names, newer guarded state.
        if (auto merged = cache_.read(op, flight->variables)) answer.data = *merged;
    }
    // Every waiter gets the same answer, error included; each was wrapped by tiedTo, so callbacks
    // of destroyed contexts are skipped.
    for (const auto& waiter : flight->waiters) waiter(answer);
}

void CachedApiClient::mutate(const QString& operationName, const QJsonObject& variables, const QObject* context,
                             ApiDone done, MutateOptions options) {
    send(operationName, variables, tiedTo(context, std::move(done)), std::move(options));
}

void CachedApiClient::send(const QString& operationName, const QJsonObject& variables, ApiDone done,
                           MutateOptions options) {
    const Operation op = cache_.operation(operationName);
    std::optional<quint64> layer;
    // The optimistic layer is written before the request leaves, so readers see it at once; with
    // no `op` nothing is written and no layer is kept.
    if (options.optimistic && op) layer = cache_.writeOptimistic(op, variables, *options.optimistic);
    // Taken at send time: a clear() before the answer arrives makes the comparison below fail and
    // keeps the answer out.
    const quint64 epoch = cache_.epoch();
    QPointer<CachedApiClient> self(this);
    client_.execute(
        operationName, variables,
        [self, op, variables, layer, epoch, done](const ApiResult& result) {
            if (self) {
                NormalizedCache& cache = self->cache_;
                NormalizedCache::Batch batch(cache);  // watchers see the rollback and the answer as one change
                if (layer) cache.rollback(*layer);
                if (op && result.ok() && epoch == cache.epoch()) {
                    WriteOptions write;
                    // With root fields off, the objects in the answer reach the cache, but a read
                    // of the command itself still finds nothing, as the ClassroomEnsureBoard test
                    // expects.
                    write.keepRootFields = false;
                    cache.write(op, variables, result.data, write);
                }
            }
            // This runs after the Batch's scope has ended, so watchers hear the change before the
            // caller; it runs even when the client is gone, gated only by its context.
            if (done) done(result);
        },
        options.operation);
}

WatchedQuery* CachedApiClient::watch(const QString& operationName, const QJsonObject& variables, FetchPolicy policy,
                                     QObject* context) {
    Q_ASSERT_X(context, "CachedApiClient::watch", "a watched query needs a context object");
    auto* query = new WatchedQuery(*this, operationName, variables, policy, context);
    // Tracked so that the destructor can detach the query if this client goes first.
    watched_.insert(query);
    query->start();
    return query;
}

} // namespace vl::api::cache
