/*
 * Implements NormalizedCache on a Store. Writes run a Writer along the operation's plan, reads run
 * a Reader, and both record which entities they went through. A memo of results, keyed by
 * operation serial and variables, stays valid until one of those entities has a version newer than
 * the memo's clock. Watches reuse the same tracked reads, and notify refreshes them after each
 * change. Optimistic writes go to numbered store layers that are written again on rollback, and
 * clear resets every table and bumps the epoch.
 */
#include "app/api/cache/normalized_cache.h"

#include "app/api/cache/cache_read.h"
#include "app/api/cache/canonical_key.h"

#include <QCborMap>
#include <QDebug>

namespace vl::api::cache {

namespace {
// At this many entries, adding a new key empties the whole memo rather than dropping a single
// entry.
constexpr int kMemoLimit = 512;

// The key is the operation's serial in hex, a bar, then the variables as stable JSON: serial 26
// with {"s":"s-1"} gives 1a|{"s":"s-1"}.
QString memoKey(const CompiledOperation* op, const QJsonObject& variables) {
    QString key = QString::number(op->serial(), 16);
    key.append(QLatin1Char('|')).append(stableJson(variables));
    return key;
}
} // namespace

NormalizedCache::NormalizedCache(const Documents* documents, CachePolicy policy)
    : documents_(documents ? documents : &Documents::builtIn()), policy_(std::move(policy)) {}

NormalizedCache::~NormalizedCache() = default;

// Results are kept by name, failures included: a document that fails to compile is stored as null
// and is not compiled again. Unknown names (null text) are not stored.
Operation NormalizedCache::operation(const QString& name) {
    const auto it = operations_.constFind(name);
    if (it != operations_.constEnd()) return it.value();
    const QString text = documents_->documentFor(name);
    if (text.isNull()) return nullptr;
    QString error;
    Operation op = CompiledOperation::compile(text, store_, &error, name);
    if (!op) qWarning().noquote() << "[cache] cannot compile" << name << error;
    operations_.insert(name, op);
    return op;
}

// Not kept in operations_: each call compiles the text again.
Operation NormalizedCache::compile(const QString& text, QString* error) {
    return CompiledOperation::compile(text, store_, error);
}

void NormalizedCache::write(const QString& operationName, const QJsonObject& variables, const QJsonObject& data,
                            WriteOptions options) {
    write(operation(operationName), variables, data, options);
}

void NormalizedCache::write(const Operation& op, const QJsonObject& variables, const QJsonObject& data,
                            WriteOptions options) {
    // A null op does nothing, so writing under an unknown operation name is ignored.
    if (!op) return;
    writeNow(op, variables, data, options);
    notify();
}

void NormalizedCache::writeNow(const Operation& op, const QJsonObject& variables, const QJsonObject& data,
                               WriteOptions options) {
    // Variables are defaulted here just as reads default them, so a write and a later read build
    // the same memo key.
    const QJsonObject vars = op->variables(variables);
    // A command's answer updates objects but neither keeps root fields nor enters the memo.
    if (!op->isQuery()) options.keepRootFields = false;
    QString key;
    if (options.keepRootFields) {
        key = memoKey(op.get(), vars);
        // Re-reads mostly bring what the cache already gives for the query: every value the write
        // would compare is equal, so it would change nothing. (Not for overwriting writes: they
        // drop the fields this query does not select.)
        if (!options.overwrite && !store_.hasLayers() && answersAlready(key, data)) return;
    }
    Writer writer(store_, types_, names_, vars, options);
    writer.writeRoot(op->plan(vars), data);
    // Screens read back what they just wrote: when the data is exactly what that read would give,
    // it is the read's result until something it went through changes.
    if (options.keepRootFields && writer.faithful() && !store_.hasLayers()) {
        // At the limit the memo is emptied before a new key goes in; replacing an existing key
        // never clears it.
        if (memo_.size() >= kMemoLimit && !memo_.contains(key)) memo_.clear();
        // The clock is taken after the write, so only later changes to the recorded entities make
        // this entry stale.
        memo_.insert_or_assign(key, Memo{writer.dependencies(), store_.clock(), data});
    }
}

bool NormalizedCache::answersAlready(const QString& key, const QJsonObject& data) const {
    const auto it = memo_.find(key);
    if (it == memo_.end() || stale(it->second.deps, it->second.readAt)) return false;
    // A QJsonObject is stored as CBOR: compared that way, element by element, no value is built.
    // Stricter than JSON equality where it differs (1 and 1.0 differ), which only means a full write.
    return QCborMap::fromJsonObject(it->second.data) == QCborMap::fromJsonObject(data);
}

std::optional<QJsonObject> NormalizedCache::read(const QString& operationName, const QJsonObject& variables) {
    return read(operation(operationName), variables);
}

std::optional<QJsonObject> NormalizedCache::read(const Operation& op, const QJsonObject& variables) {
    // Null operations and commands are never answered from the cache.
    if (!op || !op->isQuery()) return std::nullopt;
    std::vector<EntityId> deps;
    quint64 readAt = 0;
    // These deps and readAt are thrown away; only watches keep theirs.
    return readTracked(op, op->variables(variables), deps, readAt);
}

std::optional<QJsonObject> NormalizedCache::readTracked(const Operation& op, const QJsonObject& vars,
                                                        std::vector<EntityId>& deps, quint64& readAt) {
    const QString key = memoKey(op.get(), vars);
    const auto hit = memo_.find(key);
    // A hit also hands back the stored deps and readAt, so a watch built on it follows the read
    // that first produced the data.
    if (hit != memo_.end() && !stale(hit->second.deps, hit->second.readAt)) {
        deps = hit->second.deps;
        readAt = hit->second.readAt;
        return hit->second.data;
    }
    deps.clear();
    // Taken before the Reader runs, so a change to any visited entity after this point marks the
    // result stale.
    readAt = store_.clock();
    auto data = Reader(store_, vars, &deps, buffer_).readRoot(op->plan(vars));
    if (!data) {
        // A miss removes the stale entry, so later reads do not check it again.
        if (hit != memo_.end()) memo_.erase(hit);
        return std::nullopt;
    }
    if (memo_.size() >= kMemoLimit && hit == memo_.end()) memo_.clear();
    memo_.insert_or_assign(key, Memo{deps, readAt, *data});
    return data;
}

// A result is stale once any entity it went through has a version above the clock at read time;
// with no deps it never goes stale.
bool NormalizedCache::stale(const std::vector<EntityId>& deps, quint64 readAt) const {
    for (const EntityId dep : deps)
        if (store_.version(dep) > readAt) return true;
    return false;
}

NormalizedCache::WatchId NormalizedCache::watch(const Operation& op, const QJsonObject& variables,
                                                WatchCallback callback) {
    // Ids start at 1 and only increase, so an id is never reused while this cache lives.
    const WatchId id = nextWatch_++;
    Watch& w = watches_[id];
    w.op = op;
    // A null op keeps the raw variables; readWatched then gives an empty snapshot for it.
    w.variables = op ? op->variables(variables) : variables;
    w.callback = std::move(callback);
    // The first snapshot is stored without calling the callback.
    w.last = readWatched(w);
    return id;
}

Snapshot NormalizedCache::current(WatchId id) const {
    const auto it = watches_.find(id);
    return it == watches_.end() ? Snapshot{} : it->second.last;
}

void NormalizedCache::unwatch(WatchId id) { watches_.erase(id); }

Snapshot NormalizedCache::readWatched(Watch& w) {
    // Cleared before the operation checks, so a watch on a null op or a command has no deps and is
    // re-read only when all watches are.
    w.deps.clear();
    w.readAt = store_.clock();
    if (!w.op || !w.op->isQuery()) return {};
    auto data = readTracked(w.op, w.variables, w.deps, w.readAt);
    return data ? Snapshot{true, std::move(*data)} : Snapshot{};
}

void NormalizedCache::notify(bool all) {
    // The request to re-read all watches is kept across batches and nested calls until a loop pass
    // takes it.
    notifyAll_ = notifyAll_ || all;
    // Inside a Batch nothing runs now; the Batch destructor calls notify again when the depth
    // returns to zero.
    if (batchDepth_ > 0) return;
    if (notifying_) {
        notifyAgain_ = true;  // a callback wrote: the outer loop goes round once more
        return;
    }
    notifying_ = true;
    do {
        notifyAgain_ = false;
        const bool everyone = std::exchange(notifyAll_, false);
        // takeChanged also empties the store's changed set. Only its emptiness matters here: which
        // watches re-read is decided by entity versions.
        if (store_.takeChanged().empty() && !everyone) break;
        std::vector<WatchId> ids;
        ids.reserve(watches_.size());
        // Ids are copied first because callbacks may add or remove watches during the loop.
        for (const auto& [id, w] : watches_) ids.push_back(id);
        for (const WatchId id : ids) {
            auto it = watches_.find(id);
            if (it == watches_.end()) continue;  // removed by an earlier callback
            Watch& w = it->second;
            // Unless every watch must re-read, only watches whose recorded entities changed read
            // again.
            if (!everyone && !stale(w.deps, w.readAt)) continue;
            Snapshot next = readWatched(w);
            // An equal snapshot, with the same completeness and data, skips the callback.
            if (next == w.last) continue;
            w.last = next;
            const WatchCallback callback = w.callback;  // the callback may unwatch itself
            if (callback) callback(next);
        }
    } while (notifyAgain_ || notifyAll_);
    notifying_ = false;
}

quint64 NormalizedCache::writeOptimistic(const Operation& op, const QJsonObject& variables, const QJsonObject& data) {
    // Layer ids come from their own counter, starting at 1.
    const quint64 id = nextLayer_++;
    // The raw variables are kept; writeLayer defaults them on each write.
    Optimistic layer{id, op, variables, data};
    store_.pushLayer(id);
    writeLayer(layer);
    // Kept in order so rollback can write the layers above a removed one again.
    layers_.push_back(std::move(layer));
    notify();
    return id;
}

void NormalizedCache::writeLayer(const Optimistic& layer) {
    if (!layer.op) return;
    // Switching the store to this layer and back again makes the write land on the layer and later
    // writes land on the base.
    store_.writeToLayer(layer.id);
    const QJsonObject vars = layer.op->variables(layer.variables);
    WriteOptions options;
    // As with stored answers, a command's layer keeps no root field.
    options.keepRootFields = layer.op->isQuery();
    Writer(store_, types_, names_, vars, options).writeRoot(layer.op->plan(vars), layer.data);
    store_.writeToBase();
}

void NormalizedCache::rollback(quint64 id) {
    const auto it = std::find_if(layers_.begin(), layers_.end(), [id](const Optimistic& l) { return l.id == id; });
    if (it == layers_.end()) return;
    // The layers above were merged with this one below them: take them off and write them again.
    const std::size_t index = std::size_t(it - layers_.begin());
    for (std::size_t i = index; i < layers_.size(); ++i) store_.dropLayer(layers_[i].id);
    layers_.erase(it);
    for (std::size_t i = index; i < layers_.size(); ++i) {
        store_.pushLayer(layers_[i].id);
        writeLayer(layers_[i]);
    }
    notify();
}

bool NormalizedCache::evict(const QString& typeName, const QString& key) {
    const EntityId entity = store_.findEntity(typeName, key);
    // Returns false when no such object is stored or the store does not evict it; watchers are
    // told only on success.
    if (entity == Store::kNoEntity || !store_.evict(entity)) return false;
    notify();
    return true;
}

void NormalizedCache::clear() {
    store_.clear();
    types_.clear();
    names_.clear();
    guard_.clear();
    memo_.clear();
    layers_.clear();
    ++epoch_;
    notify(true);  // object ids start again: every watcher reads afresh
}

} // namespace vl::api::cache
