#pragma once
// The window's normalised GraphQL cache. Answers are written along their operation's selections
// (objects by identity, see CachePolicy), read back as data or a miss, watched for changes,
// and overlaid by optimistic layers that can be rolled back. Reads are memoised until an object
// they passed through changes. Not thread-safe: the UI thread owns it.
#include "app/api/cache/cache_policy.h"
#include "app/api/cache/cache_write.h"
#include "app/api/cache/selection_plan.h"
#include "app/api/cache/session_guard.h"
#include "app/api/cache/text_hash.h"
#include "app/api/documents.h"

#include <QHash>
#include <QJsonObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vl::api::cache {

using Operation = std::shared_ptr<CompiledOperation>;

struct Snapshot {
    bool complete = false;  // false: a miss (something the operation selects is not stored)
    QJsonObject data;       // empty on a miss
    bool operator==(const Snapshot&) const = default;
};

class NormalizedCache {
public:
    explicit NormalizedCache(const Documents* documents = nullptr, CachePolicy policy = CachePolicy::schoolApi());
    ~NormalizedCache();
    NormalizedCache(const NormalizedCache&) = delete;
    NormalizedCache& operator=(const NormalizedCache&) = delete;

    // The named operation of the documents (Documents::builtIn() by default), compiled once;
    // null when unknown.
    Operation operation(const QString& name);
    // Any document with one operation; null (and `error`) when it does not parse.
    Operation compile(const QString& text, QString* error = nullptr);

    // Writes an answer's data; watchers of what changed are told before this returns.
    void write(const Operation& op, const QJsonObject& variables, const QJsonObject& data, WriteOptions options = {});
    void write(const QString& operationName, const QJsonObject& variables, const QJsonObject& data,
               WriteOptions options = {});
    // The data as the operation would answer it from the cache; no value on a miss.
    std::optional<QJsonObject> read(const Operation& op, const QJsonObject& variables);
    std::optional<QJsonObject> read(const QString& operationName, const QJsonObject& variables);

    // Watched queries: `callback` runs after each change of the result (data, or miss), never
    // when a write leaves it as it was.
    using WatchId = quint64;
    using WatchCallback = std::function<void(const Snapshot&)>;
    WatchId watch(const Operation& op, const QJsonObject& variables, WatchCallback callback);
    Snapshot current(WatchId id) const;
    void unwatch(WatchId id);
    int watchCount() const { return int(watches_.size()); }

    // Optimistic data on a layer of its own, above the stored answers, until rolled back.
    quint64 writeOptimistic(const Operation& op, const QJsonObject& variables, const QJsonObject& data);
    // Removes the layer (the layers above it are written again on the remaining ones).
    void rollback(quint64 layer);

    // Drops one object ("RoomPerson", "p-1"); what referred to it reads as a miss.
    bool evict(const QString& typeName, const QString& key);
    // Empties the cache, its optimistic layers, the remembered names and the guard table.
    void clear();
    // Counts clear() calls: an answer to a request sent before a clear must not refill the cache.
    quint64 epoch() const { return epoch_; }

    // The stale-session guard to install in the client's pipeline (its table goes with clear()).
    SessionGuard& guard() { return guard_; }
    const CachePolicy& policy() const { return policy_; }

    // Holds notifications until the outermost batch ends, so watchers see one change.
    class Batch {
    public:
        explicit Batch(NormalizedCache& cache) : cache_(cache) { ++cache_.batchDepth_; }
        ~Batch() {
            if (--cache_.batchDepth_ == 0) cache_.notify();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        NormalizedCache& cache_;
    };

private:
    struct Watch {
        Operation op;
        QJsonObject variables;
        WatchCallback callback;
        std::vector<EntityId> deps;
        quint64 readAt = 0;
        Snapshot last;
    };
    struct Memo {
        std::vector<EntityId> deps;
        quint64 readAt = 0;
        QJsonObject data;
    };
    struct Optimistic {
        quint64 id = 0;
        Operation op;
        QJsonObject variables;
        QJsonObject data;
    };

    void writeNow(const Operation& op, const QJsonObject& variables, const QJsonObject& data, WriteOptions options);
    // Whether the memo under `key` is current and holds exactly `data`: writing it then changes nothing.
    bool answersAlready(const QString& key, const QJsonObject& data) const;
    void writeLayer(const Optimistic& layer);
    Snapshot readWatched(Watch& watch);
    // A read through the memo; `deps` and `readAt` tell what it depends on and since when.
    std::optional<QJsonObject> readTracked(const Operation& op, const QJsonObject& defaultedVariables,
                                           std::vector<EntityId>& deps, quint64& readAt);
    bool stale(const std::vector<EntityId>& deps, quint64 readAt) const;
    void notify(bool all = false);

    const Documents* documents_;
    CachePolicy policy_;
    Store store_;
    TypeTable types_{policy_, store_};
    NameMemory names_;
    SessionGuard guard_;
    QHash<QString, Operation> operations_;
    std::unordered_map<QString, Memo, TextHash> memo_;
    std::map<WatchId, Watch> watches_;
    WatchId nextWatch_ = 1;
    std::vector<Optimistic> layers_;
    quint64 nextLayer_ = 1;
    std::string buffer_;  // the reader's scratch text
    quint64 epoch_ = 0;
    int batchDepth_ = 0;
    bool notifying_ = false;
    bool notifyAgain_ = false;
    bool notifyAll_ = false;
};

} // namespace vl::api::cache
