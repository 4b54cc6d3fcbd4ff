#include "app/api/cache/cache_write.h"

#include <algorithm>

namespace vl::api::cache {

namespace {

const QLatin1StringView kTypename("__typename");

bool isEmptyName(const Value& v) {
    if (v.isNull()) return true;
    const QCborValue* s = v.string();
    return s && s->toString().trimmed().isEmpty();
}

} // namespace

template <class Visit>
void Writer::forEachField(const Plan& plan, const QCborMap& object, Visit&& visit) {
    // The plan's fields are sorted as the object keeps its keys: one pass over the object, the
    // matching field almost always the next one.
    const std::size_t n = plan.fields.size();
    std::size_t cursor = 0, matched = 0;
    bool extra = false;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (n == 0) {
            extra = true;
            break;
        }
        const QCborValue key = it.key();
        std::size_t i = cursor, tries = 0;
        while (tries < n && plan.fields[i].key != key) {
            i = i + 1 == n ? 0 : i + 1;
            ++tries;
        }
        if (tries == n) {
            extra = true;  // not selected
            continue;
        }
        cursor = i + 1 == n ? 0 : i + 1;
        ++matched;
        visit(plan.fields[i], QCborValue(it.value()));
    }
    if (extra || matched != n) faithful_ = false;  // unselected or missing fields
}

const WriteType& TypeTable::of(const QString& typeName) {
    auto it = types_.find(typeName);
    if (it != types_.end()) return it->second;
    WriteType type;
    type.policy = &policy_.of(typeName);
    type.slot = store_.typeSlot(typeName);
    for (const QString& field : type.policy->keepKnown) type.keepKnown.push_back(store_.field(field));
    return types_.emplace(typeName, std::move(type)).first->second;
}

const QCborValue* NameMemory::find(EntityId entity, FieldId field) const {
    const auto it = names_.constFind(key(entity, field));
    return it == names_.constEnd() ? nullptr : &it.value();
}

void NameMemory::remember(EntityId entity, FieldId field, const QCborValue& name) {
    names_.insert(key(entity, field), name);
}

void Writer::set(EntityId entity, FieldId field, Value value) {
    if (entity == repeated_) faithful_ = false;  // a second copy of the object disagrees with the first
    value.detach();
    store_.set(entity, field, std::move(value));
}

void Writer::writeRoot(const Plan& plan, const QJsonObject& data) {
    const QCborMap root = QCborMap::fromJsonObject(data);
    if (!options_.keepRootFields) {
        // Only the objects inside are kept.
        forEachField(plan, root, [&](const PlanField& field, const QCborValue& cbor) { valueOf(field, cbor, nullptr); });
        return;
    }
    forEachField(plan, root, [&](const PlanField& field, const QCborValue& cbor) {
        const FieldId id = storageOf(field);
        deps_.push_back(store_.dependencyOf(kRootQuery, id));
        if (std::find(rootWritten_.begin(), rootWritten_.end(), id) != rootWritten_.end()) faithful_ = false;
        rootWritten_.push_back(id);
        Value value = valueOf(field, cbor, store_.lookupForWrite(kRootQuery, id));
        const Value* existing = store_.lookupForWrite(kRootQuery, id);  // again: nested writes may have moved it
        if (!existing || !unchanged(value, *existing)) {
            value.detach();
            store_.set(kRootQuery, id, std::move(value));
        }
    });
}

void Writer::writeEntity(EntityId entity, const WriteType& type, const Plan& plan, const QCborMap& object) {
    if (options_.overwrite && store_.writingToBase() && !restarted_.contains(entity)) {
        restarted_.insert(entity);
        store_.resetEntity(entity);
    }
    bool again = false;
    if (written_.contains(entity)) {
        again = true;
    } else {
        written_.insert(entity);
        deps_.push_back(entity);
    }
    forEachField(plan, object, [&](const PlanField& field, const QCborValue& cbor) {
        const FieldId id = storageOf(field);
        const Value* existing = store_.lookupForWrite(entity, id);
        const bool keepKnown =
            !type.keepKnown.empty() && std::find(type.keepKnown.begin(), type.keepKnown.end(), id) != type.keepKnown.end();
        Value value = keepKnown ? knownName(entity, id, cbor, existing) : valueOf(field, cbor, existing);
        existing = store_.lookupForWrite(entity, id);  // again: nested writes may have moved it
        if (!existing || !unchanged(value, *existing)) {
            repeated_ = again ? entity : Store::kNoEntity;
            set(entity, id, std::move(value));
            repeated_ = Store::kNoEntity;
        }
    });
}

Value Writer::knownName(EntityId entity, FieldId field, const QCborValue& incoming, const Value* existing) {
    Value value = Value::fromLeaf(incoming);
    const QCborValue* remembered = names_.find(entity, field);
    if (remembered && value.string() && *value.string() == *remembered) return value;  // the known name again
    if (!isEmptyName(value)) {
        // Layers hold guesses; only settled answers teach names.
        if (store_.writingToBase()) names_.remember(entity, field, QCborValue(incoming.toString()));
        return value;
    }
    faithful_ = false;  // the read may give a known name where the answer had none
    if (existing && !isEmptyName(*existing)) return *existing;
    if (remembered) return {Text{*remembered}};
    return value;
}

bool Writer::writeEmbedded(const Plan& plan, const QCborMap& object, Fields& into, const Fields* reuse) {
    bool changed = false;
    forEachField(plan, object, [&](const PlanField& field, const QCborValue& cbor) {
        const FieldId id = storageOf(field);
        const Value* before = into.find(id);
        const Value* same = before ? before : reuse ? reuse->find(id) : nullptr;
        Value value = valueOf(field, cbor, before, same);
        if (same && unchanged(value, *same)) {
            if (!before) into.set(id, *same);  // an equal value already held: share it
            return;
        }
        changed = true;
        value.detach();
        into.set(id, std::move(value));
    });
    return changed;
}

Value Writer::valueOf(const PlanField& field, const QCborValue& cbor, const Value* existing, const Value* reuse) {
    if (!field.sub) return Value::fromLeaf(cbor);
    switch (cbor.type()) {
    case QCborValue::Map: return objectValue(field, cbor.toMap(), existing, reuse);
    case QCborValue::Array: return listValue(field, cbor.toArray(), existing ? existing : reuse);
    default: return Value::fromLeaf(cbor);
    }
}

Value Writer::listValue(const PlanField& field, const QCborArray& array, const Value* existing) {
    // The server owns a list's order and length: an incoming list replaces the stored one, and
    // objects without identity in it start afresh (a position is no identity). Items equal to
    // the stored ones at the same position are shared with them.
    // Held here: writes of objects inside may replace the stored value this came from.
    const ListPtr keep = existing && existing->list() ? std::get<ListPtr>(existing->v) : nullptr;
    const ValueList* before = keep.get();
    auto list = std::make_shared<ValueList>();
    list->reserve(std::size_t(array.size()));
    bool changed = false;
    qsizetype i = 0;
    for (auto it = array.constBegin(); it != array.constEnd(); ++it, ++i) {
        const Value* same = before && std::size_t(i) < before->size() ? &(*before)[std::size_t(i)] : nullptr;
        Value item = valueOf(field, QCborValue(*it), nullptr, same);
        if (same && unchanged(item, *same)) {
            list->push_back(*same);
        } else {
            changed = true;
            list->push_back(std::move(item));
        }
    }
    if (before && !changed && before->size() == list->size()) return Value{keep};  // keep sharing the stored list
    return Value{ListPtr(std::move(list))};
}

Value Writer::objectValue(const PlanField& field, const QCborMap& object, const Value* existing, const Value* reuse) {
    const QCborValue typeName = field.sub->selectsTypename ? object.value(kTypename) : QCborValue();
    if (typeName.isString()) {
        if (!lastWriteType_ || typeName != lastType_) {  // answers hold runs of one type: look each run up once
            lastType_ = QCborValue(typeName.toString());
            lastWriteType_ = &types_.of(lastType_.toString());
        }
        const WriteType& writeType = *lastWriteType_;
        if (!writeType.policy->keyField.isEmpty()) {
            if (const auto key = keyText(object.value(writeType.policy->keyField))) {
                const EntityId entity = store_.entity(writeType.slot, *key);
                writeEntity(entity, writeType, *field.sub, object);
                return Value{Ref{entity}};
            }
        }
    }
    // No identity: kept under its parent's field, merged with what that place held. Both held
    // here: writes of objects inside may replace the stored values they came from.
    const ObjectPtr before = existing && existing->object() ? std::get<ObjectPtr>(existing->v) : nullptr;
    const ObjectPtr like = reuse && reuse->object() ? std::get<ObjectPtr>(reuse->v) : nullptr;
    auto fields = std::make_shared<Fields>();
    if (before) *fields = *before;
    fields->reserve(field.sub->fields.size());
    const bool changed = writeEmbedded(*field.sub, object, *fields, like.get());
    if (before && !changed) return Value{before};  // keep sharing what the place held
    if (!before && like && !changed && like->size() == fields->size()) return Value{like};
    return Value{ObjectPtr(std::move(fields))};
}

} // namespace vl::api::cache
