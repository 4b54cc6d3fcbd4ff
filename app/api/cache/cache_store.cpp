/*
 * Turns field keys and objects into dense numeric ids and keeps one base record per object id,
 * with optimistic layers held as hash maps above it. Reads look from the topmost layer down to the
 * base, while writes go to the base or to the layer chosen by writeToLayer. Every write, reset,
 * eviction or layer drop ends in touch(), which stamps the affected dependency with a new clock
 * tick and queues it for takeChanged(). Root query fields get dependency ids of their own, so a
 * change to one root field does not mark the others.
 */
#include "app/api/cache/cache_store.h"

#include <algorithm>

namespace vl::api::cache {

namespace {
const QString kRootKey = QStringLiteral("ROOT_QUERY");
}

// ROOT_QUERY is interned first, so it receives id 0 and matches kRootQuery; clear() repeats this
// call for the same reason.
Store::Store() { special(kRootKey); }

FieldId Store::field(const QString& storageKey) {
    const auto it = fieldIds_.constFind(storageKey);
    if (it != fieldIds_.constEnd()) return it.value();
    // Ids are handed out as the count of keys so far, so fieldKeys_[id] gives the key back, which
    // dependencyOf relies on.
    const FieldId id = FieldId(fieldKeys_.size());
    fieldIds_.insert(storageKey, id);
    fieldKeys_.push_back(storageKey);
    return id;
}

EntityId Store::add() {
    // Each object gets a base record and a version slot at the same index, which keeps base_ and
    // versions_ the same size; version 0 means never touched.
    const EntityId id = EntityId(base_.size());
    base_.emplace_back();
    versions_.push_back(0);
    return id;
}

EntityId Store::special(const QString& key) {
    const auto it = special_.constFind(key);
    if (it != special_.constEnd()) return it.value();
    const EntityId id = add();
    special_.insert(key, id);
    return id;
}

int Store::typeSlot(const QString& typeName) {
    const auto it = typeSlots_.constFind(typeName);
    if (it != typeSlots_.constEnd()) return it.value();
    const int slot = int(byType_.size());
    typeSlots_.insert(typeName, slot);
    byType_.emplace_back();
    return slot;
}

EntityId Store::entity(int typeSlot, const QString& key) {
    auto& ids = byType_[std::size_t(typeSlot)];
    const auto it = ids.find(key);
    if (it != ids.end()) return it->second;
    const EntityId id = add();
    ids.emplace(key, id);
    return id;
}

EntityId Store::findEntity(const QString& typeName, const QString& key) const {
    const auto slot = typeSlots_.constFind(typeName);
    if (slot == typeSlots_.constEnd()) return kNoEntity;
    const auto& ids = byType_[std::size_t(slot.value())];
    const auto it = ids.find(key);
    return it == ids.end() ? kNoEntity : it->second;
}

EntityId Store::dependencyOf(EntityId entity, FieldId field) {
    if (entity != kRootQuery) return entity;
    // Zero marks an unassigned slot here, because id 0 is the root query itself and is never a
    // root field's dependency; for example, a first write to root field 5 resizes rootDeps_ to 6
    // entries.
    if (field >= rootDeps_.size()) rootDeps_.resize(field + 1, 0);
    if (rootDeps_[field] == 0) {
        // A dependency id of its own, in the object id space, under a key no object can have.
        QString key = kRootKey;
        key.append(QChar(0x1f)).append(fieldKeys_[field]);
        rootDeps_[field] = special(key);
    }
    return rootDeps_[field];
}

const Value* Store::lookupLayered(EntityId entity, FieldId field) const {
    // Reverse iteration makes the most recently pushed layer win over older layers and the base.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) {
        const auto it = layer->records.constFind(entity);
        if (it != layer->records.constEnd())
            if (const Value* v = it->find(field)) return v;
    }
    return entity < base_.size() ? base_[entity].find(field) : nullptr;
}

const Value* Store::lookupForWrite(EntityId entity, FieldId field) const {
    // With target_ at -1 the loop does not run, so a base write compares only with the base.
    for (int i = target_; i >= 0; --i) {
        const Layer& layer = layers_[std::size_t(i)];
        const auto it = layer.records.constFind(entity);
        if (it != layer.records.constEnd())
            if (const Value* v = it->find(field)) return v;
    }
    return entity < base_.size() ? base_[entity].find(field) : nullptr;
}

Fields& Store::target(EntityId entity) {
    if (target_ < 0) return base_[entity];
    // Indexing the layer's hash creates an empty record when the layer held nothing for this
    // object yet.
    return layers_[std::size_t(target_)].records[entity];
}

void Store::set(EntityId entity, FieldId field, Value value) {
    target(entity).set(field, std::move(value));
    touch(dependencyOf(entity, field));
}

void Store::resetEntity(EntityId entity) {
    // Nothing is touched when there was nothing to drop, and layers are left alone.
    if (entity == kRootQuery || entity >= base_.size() || base_[entity].empty()) return;
    base_[entity].clear();
    touch(entity);
}

bool Store::evict(EntityId entity) {
    if (entity >= base_.size()) return false;
    bool held = false;
    if (entity == kRootQuery) {
        Fields& root = base_[entity];
        for (std::size_t i = 0; i < root.size(); ++i) touch(dependencyOf(entity, root.idAt(i)));
        held = !root.empty();
        root.clear();
    } else if (!base_[entity].empty()) {
        base_[entity].clear();
        held = true;
    }
    // remove() is evaluated before `held`, so the object is taken out of every layer even once
    // `held` is already true.
    for (Layer& layer : layers_) held = layer.records.remove(entity) > 0 || held;
    if (held) touch(entity);
    return held;
}

void Store::pushLayer(quint64 id) { layers_.push_back(Layer{id, {}}); }

bool Store::dropLayer(quint64 id) {
    const auto it = std::find_if(layers_.begin(), layers_.end(), [id](const Layer& l) { return l.id == id; });
    if (it == layers_.end()) return false;
    for (auto r = it->records.constBegin(); r != it->records.constEnd(); ++r) {
        if (r.key() == kRootQuery) {
            for (std::size_t i = 0; i < r->size(); ++i) touch(dependencyOf(kRootQuery, r->idAt(i)));
        } else {
            touch(r.key());
        }
    }
    layers_.erase(it);
    // Erasing shifts layer indices, so a stored target index could point at the wrong layer.
    target_ = -1;
    return true;
}

void Store::writeToLayer(quint64 id) {
    // An id that no layer has leaves the target unchanged; if ids repeat, the last match wins.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].id == id) target_ = int(i);
}

void Store::touch(EntityId dependency) {
    // A dependency is queued only when untouched since the last drain; with drained_ at 10 and a
    // version of 7 it is queued and becomes 11, and a second touch finds 11 > 10 and does not
    // queue it again.
    if (versions_[dependency] <= drained_) changed_.push_back(dependency);
    versions_[dependency] = ++clock_;
}

std::vector<EntityId> Store::takeChanged() {
    drained_ = clock_;
    return std::exchange(changed_, {});
}

void Store::clear() {
    typeSlots_.clear();
    byType_.clear();
    special_.clear();
    rootDeps_.clear();
    base_.clear();
    layers_.clear();
    target_ = -1;
    versions_.clear();
    changed_.clear();
    // Versions restart at 0, which is at most drained_, so each first touch after clear() is
    // queued.
    drained_ = clock_;
    special(kRootKey);
}

} // namespace vl::api::cache
