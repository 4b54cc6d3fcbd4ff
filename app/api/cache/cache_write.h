#pragma once
// Writing one answer into the store along an operation's plan: objects with identity become
// references to their own records (merged field by field), objects without identity are kept
// inside their parent (merged with what the same place held), lists are replaced whole.
#include "app/api/cache/cache_policy.h"
#include "app/api/cache/cache_store.h"
#include "app/api/cache/selection_plan.h"
#include "app/api/cache/text_hash.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonObject>
#include <QSet>
#include <unordered_map>

namespace vl::api::cache {

// Names remembered per object and field for the known-name rule. Survives overwriting writes and
// evictions; forgotten only when the whole cache is cleared.
class NameMemory {
public:
    const QCborValue* find(EntityId entity, FieldId field) const;
    void remember(EntityId entity, FieldId field, const QCborValue& name);  // a text of its own
    void clear() { names_.clear(); }

private:
    static quint64 key(EntityId e, FieldId f) { return (quint64(e) << 32) | f; }
    QHash<quint64, QCborValue> names_;
};

// What writes need of a type, resolved once per type name: its policy, its slot in the store
// and the fields of the known-name rule as field ids.
struct WriteType {
    const TypePolicy* policy = nullptr;
    int slot = 0;
    std::vector<FieldId> keepKnown;
};

class TypeTable {
public:
    TypeTable(const CachePolicy& policy, Store& store) : policy_(policy), store_(store) {}
    const WriteType& of(const QString& typeName);
    void clear() { types_.clear(); }  // with the store: slots start again

private:
    const CachePolicy& policy_;
    Store& store_;
    std::unordered_map<QString, WriteType, TextHash> types_;  // node-based: references stay valid
};

struct WriteOptions {
    // Objects in the answer replace their stored fields instead of merging with them.
    bool overwrite = false;
    // Keep the root fields (queries); off for command answers, whose objects are merged but whose
    // root fields are not kept.
    bool keepRootFields = true;
};

class Writer {
public:
    Writer(Store& store, TypeTable& types, NameMemory& names, const QJsonObject& variables, WriteOptions options)
        : store_(store), types_(types), names_(names), variables_(variables), options_(options) {}

    void writeRoot(const Plan& plan, const QJsonObject& data);

    // Whether reading the operation back right after this write gives exactly the data written:
    // every object held exactly its selected fields, no rule changed an incoming value, no object
    // came twice with differing values. Then the data itself is the read's result.
    bool faithful() const { return faithful_; }
    // The objects and root fields the write went through (what a read would depend on).
    const std::vector<EntityId>& dependencies() const { return deps_; }

private:
    // Answers are walked as CBOR, which shares a QJsonObject's storage and reads keys and texts
    // without copying them.
    void writeEntity(EntityId entity, const WriteType& type, const Plan& plan, const QCborMap& object);
    // `merge`: what the same place held (its fields stay unless the answer has them); `reuse`: a
    // value to take equal fields from without merging (the object at the same list position).
    // True when a field differs from what `into` held (or, when it held nothing, from `reuse`).
    bool writeEmbedded(const Plan& plan, const QCborMap& object, Fields& into, const Fields* reuse);
    Value valueOf(const PlanField& field, const QCborValue& cbor, const Value* existing, const Value* reuse = nullptr);
    Value objectValue(const PlanField& field, const QCborMap& object, const Value* existing, const Value* reuse);
    Value listValue(const PlanField& field, const QCborArray& array, const Value* existing);
    Value knownName(EntityId entity, FieldId field, const QCborValue& incoming, const Value* existing);
    FieldId storageOf(const PlanField& field) { return CompiledOperation::storageOf(field, variables_, store_); }

    Store& store_;
    TypeTable& types_;
    NameMemory& names_;
    const QJsonObject& variables_;
    WriteOptions options_;
    template <class Visit>
    void forEachField(const Plan& plan, const QCborMap& object, Visit&& visit);
    void set(EntityId entity, FieldId field, Value value);

    QSet<EntityId> restarted_;  // objects an overwriting write has already started afresh
    QSet<EntityId> written_;    // objects met so far in this answer
    std::vector<FieldId> rootWritten_;
    EntityId repeated_ = Store::kNoEntity;  // the object being written a second time, if any
    bool faithful_ = true;
    QCborValue lastType_;
    const WriteType* lastWriteType_ = nullptr;
    std::vector<EntityId> deps_;
};

} // namespace vl::api::cache
