#include "app/api/cache/watched_query.h"

#include "app/api/cache/cached_api_client.h"

namespace vl::api::cache {

WatchedQuery::WatchedQuery(CachedApiClient& client, QString operationName, QJsonObject variables, FetchPolicy policy,
                           QObject* context)
    : QObject(context),
      client_(&client),
      cache_(&client.cache()),
      operationName_(std::move(operationName)),
      variables_(std::move(variables)),
      policy_(policy),
      acceptCache_(policy != FetchPolicy::NetworkOnly) {}

WatchedQuery::~WatchedQuery() {
    if (client_) client_->watched_.remove(this);
    if (cache_ && watch_) cache_->unwatch(watch_);
}

void WatchedQuery::detach() {
    if (cache_ && watch_) cache_->unwatch(watch_);
    cache_ = nullptr;
    client_ = nullptr;
    watch_ = 0;
}

void WatchedQuery::start() {
    QPointer<WatchedQuery> self(this);
    watch_ = cache_->watch(cache_->operation(operationName_), variables_, [self](const Snapshot& s) {
        if (self) self->take(s);
    });
    const Snapshot now = cache_->current(watch_);
    if (acceptCache_) {
        complete_ = now.complete;
        data_ = now.data;
    }
    switch (policy_) {
    case FetchPolicy::CacheOnly: break;
    case FetchPolicy::CacheFirst:
        if (!now.complete) request(true);
        break;
    case FetchPolicy::CacheAndNetwork:
    case FetchPolicy::NetworkOnly: request(false); break;
    }
}

void WatchedQuery::refetch() { request(false); }

void WatchedQuery::take(const Snapshot& snapshot) {
    // The cache calls only when the result differs from its last one, which is what this query
    // shows: compared there once, not again here.
    if (!acceptCache_) return;
    show(snapshot);
}

void WatchedQuery::show(const Snapshot& snapshot) {
    complete_ = snapshot.complete;
    data_ = snapshot.data;
    emit changed();
}

void WatchedQuery::request(bool share) {
    if (!client_) return;
    ++requests_;
    setLoading(true);
    QPointer<WatchedQuery> self(this);
    client_->fetch(operationName_, variables_, share, {}, [self](const QueryAnswer& answer) {
        if (!self) return;
        --self->requests_;
        if (answer.error) {
            self->error_ = answer.error;
            emit self->failed(*answer.error);
        } else {
            self->error_.reset();
            if (!self->acceptCache_ && self->cache_) {
                // Its own answer is in the cache now: from here on the cache speaks. Until now it
                // showed nothing, so only a complete answer is a change.
                self->acceptCache_ = true;
                const Snapshot now = self->cache_->current(self->watch_);
                if (now.complete) self->show(now);
            }
        }
        self->setLoading(self->requests_ > 0);
    });
}

void WatchedQuery::setLoading(bool loading) {
    if (loading_ == loading) return;
    loading_ = loading;
    emit loadingChanged();
}

} // namespace vl::api::cache
