#pragma once
// A query a view-model keeps open: its data follows the cache (any write that changes what it
// reads, from any operation, optimistic or not), and it fetches per its policy when started and
// on refetch(). `changed()` fires once per real change of the data: the cache compares each new
// result with the last one, and an answer equal to what is shown changes nothing.
#include "app/api/api_error.h"
#include "app/api/cache/fetch_policy.h"
#include "app/api/cache/normalized_cache.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <optional>

namespace vl::api::cache {

class CachedApiClient;

class WatchedQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    ~WatchedQuery() override;

    const QString& operationName() const { return operationName_; }
    const QJsonObject& variables() const { return variables_; }
    // The cache's answer; empty while it lacks part of it.
    const QJsonObject& data() const { return data_; }
    bool complete() const { return complete_; }
    bool loading() const { return loading_; }
    // The last request's failure; cleared by the next success.
    const std::optional<ApiError>& error() const { return error_; }

    // Asks the network again (the answer flows in through the cache).
    Q_INVOKABLE void refetch();

signals:
    void changed();
    void loadingChanged();
    void failed(const vl::api::ApiError& error);

private:
    friend class CachedApiClient;
    WatchedQuery(CachedApiClient& client, QString operationName, QJsonObject variables, FetchPolicy policy,
                 QObject* context);
    void start();
    void detach();  // the client is going away
    void take(const Snapshot& snapshot);
    void show(const Snapshot& snapshot);
    void request(bool share);
    void setLoading(bool loading);

    QPointer<CachedApiClient> client_;
    NormalizedCache* cache_ = nullptr;
    QString operationName_;
    QJsonObject variables_;
    FetchPolicy policy_;
    NormalizedCache::WatchId watch_ = 0;
    bool acceptCache_ = true;  // network-only shows nothing older than its own answer
    QJsonObject data_;
    bool complete_ = false;
    bool loading_ = false;
    int requests_ = 0;
    std::optional<ApiError> error_;
};

} // namespace vl::api::cache
