/*
 * Converts CBOR leaves into stored values and leaves back into JSON, and compares values and field
 * sets; shared lists and objects are compared by pointer first and deeply only when the pointers
 * differ.
 */
#include "app/api/cache/cache_value.h"

namespace vl::api::cache {

Value Value::fromLeaf(const QCborValue& cbor) {
    switch (cbor.type()) {
    case QCborValue::False: return {false};
    case QCborValue::True: return {true};
    case QCborValue::Integer:
    // Integers become doubles, so 3 and 3.0 are stored as equal values.
    case QCborValue::Double: return {cbor.toDouble()};
    case QCborValue::String: return {Text{cbor}};
    case QCborValue::Array:
    case QCborValue::Map: return {Json{cbor}};
    default: return {Null{}};  // null, undefined; nothing else comes from JSON
    }
}

void Value::detach() {
    // Only texts are rebuilt here: a new QCborValue is made from a QString of the text.
    if (Text* t = std::get_if<Text>(&v)) t->value = QCborValue(t->value.toString());
}

QJsonValue Value::toJson() const {
    // The cases follow the variant's order: 1 bool, 2 double, 3 Text, 4 Json; Null, Ref, lists and
    // objects all give JSON null.
    switch (v.index()) {
    case 1: return std::get<bool>(v);
    case 2: return std::get<double>(v);
    case 3: return std::get<Text>(v).value.toString();
    case 4: return std::get<Json>(v).value.toJsonValue();
    default: return QJsonValue::Null;
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.v.index() != b.v.index()) return false;
    if (const ListPtr* la = std::get_if<ListPtr>(&a.v)) {
        const ListPtr& lb = std::get<ListPtr>(b.v);
        // Pointer equality skips the deep comparison for storage shared between copies.
        return la->get() == lb.get() || **la == *lb;
    }
    if (const ObjectPtr* oa = std::get_if<ObjectPtr>(&a.v)) {
        const ObjectPtr& ob = std::get<ObjectPtr>(b.v);
        return oa->get() == ob.get() || **oa == *ob;
    }
    return a.v == b.v;
}

void Fields::set(FieldId id, Value value) {
    for (Entry& e : entries_) {
        // An existing id is overwritten in place, so ids stay unique and first-written order
        // holds.
        if (e.id == id) {
            e.value = std::move(value);
            return;
        }
    }
    entries_.push_back({id, std::move(value)});
}

bool operator==(const Fields& a, const Fields& b) {
    // Because ids are unique within each side, equal counts plus every field of `a` being found
    // equal in `b` make the match hold both ways.
    if (a.entries_.size() != b.entries_.size()) return false;
    for (std::size_t i = 0; i < a.entries_.size(); ++i) {
        const Fields::Entry& e = a.entries_[i];
        // Mostly in the same order: try the same place first.
        const Value* other = b.entries_[i].id == e.id ? &b.entries_[i].value : b.find(e.id);
        if (!other || *other != e.value) return false;
    }
    return true;
}

} // namespace vl::api::cache
