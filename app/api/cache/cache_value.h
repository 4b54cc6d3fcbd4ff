#pragma once
// What the normalised cache stores for one field: a leaf value, a reference to a normalised
// object, a list, or an object without identity kept inside its parent. Lists and embedded
// objects are immutable once built and shared between copies.
#include <QCborValue>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace vl::api::cache {

using EntityId = quint32;  // an interned object (type and key); also a dependency id
using FieldId = quint32;   // an interned field storage key ("fullName", "myDay({\"date\":…})")

class Fields;
struct Value;
using ValueList = std::vector<Value>;

struct Null {
    bool operator==(const Null&) const = default;
};
struct Ref {
    EntityId entity = 0;
    bool operator==(const Ref&) const = default;
};
// A text. Fresh from an answer it shares the answer's storage (compared without copying);
// detach() gives it storage of its own before it is kept.
struct Text {
    QCborValue value;
    bool operator==(const Text& other) const { return value == other.value; }
};
// A leaf that is itself structured JSON (an object or list selected without sub-fields).
struct Json {
    QCborValue value;
    bool operator==(const Json& other) const { return value == other.value; }
};
using ListPtr = std::shared_ptr<const ValueList>;
using ObjectPtr = std::shared_ptr<const Fields>;

struct Value {
    std::variant<Null, bool, double, Text, Json, Ref, ListPtr, ObjectPtr> v;

    static Value fromLeaf(const QCborValue& cbor);
    QJsonValue toJson() const;  // leaves only; references, lists and objects give null
    // Texts taken from an answer get storage of their own (the answer is not kept alive by them).
    void detach();

    bool isNull() const { return std::holds_alternative<Null>(v); }
    const Ref* ref() const { return std::get_if<Ref>(&v); }
    const ValueList* list() const {
        const ListPtr* p = std::get_if<ListPtr>(&v);
        return p ? p->get() : nullptr;
    }
    const Fields* object() const {
        const ObjectPtr* p = std::get_if<ObjectPtr>(&v);
        return p ? p->get() : nullptr;
    }
    const QCborValue* string() const {
        const Text* t = std::get_if<Text>(&v);
        return t ? &t->value : nullptr;
    }
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// Equality for a value built against `before`: lists and objects are built to share `before`'s
// storage when nothing in them changed, so comparing where they are stored is enough.
inline bool unchanged(const Value& built, const Value& before) {
    if (const ListPtr* l = std::get_if<ListPtr>(&built.v)) {
        const ListPtr* b = std::get_if<ListPtr>(&before.v);
        return b && b->get() == l->get();
    }
    if (const ObjectPtr* o = std::get_if<ObjectPtr>(&built.v)) {
        const ObjectPtr* b = std::get_if<ObjectPtr>(&before.v);
        return b && b->get() == o->get();
    }
    return built == before;
}

// The fields of one stored object, in first-written order. Objects have tens of fields, so a
// linear scan beats hashing.
class Fields {
public:
    const Value* find(FieldId id) const {
        for (const Entry& e : entries_)
            if (e.id == id) return &e.value;
        return nullptr;
    }
    void set(FieldId id, Value value);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    FieldId idAt(std::size_t i) const { return entries_[i].id; }
    const Value& valueAt(std::size_t i) const { return entries_[i].value; }
    void reserve(std::size_t n) { entries_.reserve(n); }

    // Same fields with equal values, in any order.
    friend bool operator==(const Fields& a, const Fields& b);

private:
    struct Entry {
        FieldId id;
        Value value;
    };
    std::vector<Entry> entries_;
};

} // namespace vl::api::cache
