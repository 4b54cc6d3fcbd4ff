#pragma once
// How the normalised cache identifies objects and merges what it already holds with what an
// answer brings. Objects are keyed by their type name and `id` unless their type says otherwise;
// a type without identity is kept inside its parent, never normalised.
#include <QHash>
#include <QCborValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::api::cache {

struct TypePolicy {
    // The field that identifies an object of this type; empty: never normalised.
    QString keyField = QStringLiteral("id");
    // Text fields where an empty incoming value never replaces a known one (the known-name rule).
    QStringList keepKnown;
    // List fields the server owns whole. Every list is replaced whole by an incoming list in this
    // cache; the entries document which lists the server orders and which screens rely on that.
    QStringList replacedWhole;
};

class CachePolicy {
public:
    // The school API's table: `School` by `code`, `MyDay` by `date`, `Lesson` kept in its parent,
    // `RoomPerson` names never blanked, `Board.pages`, `BreakoutGroup.members` and
    // `GroupActivity.unassigned` replaced whole; every other type by `id`.
    static CachePolicy schoolApi();

    void set(const QString& typeName, TypePolicy policy) { types_.insert(typeName, std::move(policy)); }
    // The policy of `typeName`, or the default one (keyed by `id`, plain merge).
    const TypePolicy& of(const QString& typeName) const;

private:
    QHash<QString, TypePolicy> types_;
    TypePolicy default_;
};

// A key field's value as text: a non-empty string, or a whole number; no value for anything
// else (null, empty, fractions, objects), which leaves the object unnormalised.
std::optional<QString> keyText(const QCborValue& value);

} // namespace vl::api::cache
