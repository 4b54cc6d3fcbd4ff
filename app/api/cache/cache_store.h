#pragma once
// The normalised records of the cache: one set of fields per object key, the root query's fields
// under `ROOT_QUERY`, and optimistic layers stacked on top. A field is read from the topmost layer
// that holds it, else from the base. Every change bumps a version per dependency (an object, or
// one root field), which is what memoised reads and watched queries compare.
#include "app/api/cache/cache_value.h"
#include "app/api/cache/text_hash.h"

#include <QHash>
#include <QString>
#include <unordered_map>
#include <vector>

namespace vl::api::cache {

inline constexpr EntityId kRootQuery = 0;

class Store {
public:
    Store();

    // Interning. Field ids live as long as the store (compiled selections hold them); object ids
    // are forgotten by clear().
    FieldId field(const QString& storageKey);
    // Objects by type and key: the type first (answers hold runs of one type), then its key.
    int typeSlot(const QString& typeName);
    EntityId entity(int typeSlot, const QString& key);
    EntityId findEntity(const QString& typeName, const QString& key) const;  // kNoEntity when unknown
    static constexpr EntityId kNoEntity = 0xffffffffu;

    // The dependency a field of `entity` belongs to: the object itself, or for the root query the
    // one root field.
    EntityId dependencyOf(EntityId entity, FieldId field);

    // The field's value as seen through the layers; null when no layer nor the base holds it.
    const Value* lookup(EntityId entity, FieldId field) const {
        if (!layers_.empty()) return lookupLayered(entity, field);
        return entity < base_.size() ? base_[entity].find(field) : nullptr;
    }
    // What a write compares with and merges into: the base for a base write; for a write into
    // a layer, that layer, the layers below it and the base.
    const Value* lookupForWrite(EntityId entity, FieldId field) const;

    // Writes go to the base, or to the optimistic layer being written.
    void set(EntityId entity, FieldId field, Value value);
    // Drops the object's base fields (an overwriting write starts it afresh).
    void resetEntity(EntityId entity);
    // Drops the object from the base and every layer.
    bool evict(EntityId entity);

    // Optimistic layers, bottom to top.
    void pushLayer(quint64 id);
    // Removes the layer; the objects it held are marked changed. False when unknown.
    bool dropLayer(quint64 id);
    // Writes go to `id` (which must exist) until writeToBase().
    void writeToLayer(quint64 id);
    void writeToBase() { target_ = -1; }
    bool writingToBase() const { return target_ < 0; }
    bool hasLayers() const { return !layers_.empty(); }

    // Versions: every change stamps the dependency with a new tick of one clock.
    quint64 version(EntityId dependency) const { return dependency < versions_.size() ? versions_[dependency] : 0; }
    quint64 clock() const { return clock_; }
    void touch(EntityId dependency);
    // Dependencies changed since the last call, each once.
    std::vector<EntityId> takeChanged();

    // Forgets every object and layer; field ids and the version clock carry on.
    void clear();

private:
    const Value* lookupLayered(EntityId entity, FieldId field) const;
    Fields& target(EntityId entity);
    EntityId special(const QString& key);  // ROOT_QUERY and the root fields' dependencies
    EntityId add();

    struct Layer {
        quint64 id = 0;
        QHash<EntityId, Fields> records;
    };

    QHash<QString, FieldId> fieldIds_;
    std::vector<QString> fieldKeys_;

    QHash<QString, int> typeSlots_;
    std::vector<std::unordered_map<QString, EntityId, TextHash>> byType_;
    QHash<QString, EntityId> special_;
    std::vector<EntityId> rootDeps_;  // by field id; 0 when not yet assigned

    std::vector<Fields> base_;
    std::vector<Layer> layers_;
    int target_ = -1;

    std::vector<quint64> versions_;
    quint64 clock_ = 0;
    quint64 drained_ = 0;  // clock at the last takeChanged()
    std::vector<EntityId> changed_;
};

} // namespace vl::api::cache
