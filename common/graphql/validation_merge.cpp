// Fields that answer under one response key must be the same field with the same arguments.
// This checks each selection set with its fragments expanded at that level; it does not compare
// the sub-selections of such fields with each other.
#include "common/graphql/printer.h"
#include "common/graphql/validation_walker.h"

#include <QSet>
#include <algorithm>

namespace vl::gql {

namespace {

// One field selection met while a selection set is flattened, with the type it was selected on.
// The parent comes from schema_.type for a type condition and may be null. argumentsKey stays
// empty until checkGroup fills it, which happens only for fields whose response key is shared.
struct Occurrence {
    const Selection* field = nullptr;
    const Schema::Type* parent = nullptr;
    QString argumentsKey;
};

// Builds a text form of the arguments that ignores their order: they are sorted by name and
// printed as name:value; pairs. So (b: 2, a: 1) and (a: 1, b: 2) give the same key, while a
// repeated name appears twice in it.
QString argumentsKey(const Selection& field) {
    std::vector<const Argument*> sorted;
    for (const Argument& a : field.arguments)
        sorted.push_back(&a);
    std::sort(sorted.begin(), sorted.end(), [](const Argument* a, const Argument* b) { return a->name < b->name; });
    QString key;
    for (const Argument* a : sorted)
        key += a->name + u':' + printValue(a->value, true) + u';';
    return key;
}

class MergeChecker {
public:
    // The budget is a reference the caller also holds, so every check spends from one shared
    // count.
    MergeChecker(const Schema& schema, const FragmentMap& fragments, qint64& budget, std::vector<Error>& errors)
        : schema_(schema), fragments_(fragments), budget_(budget), errors_(errors) {}

    // False once the work budget is spent.
    bool check(const TypedSelectionSet& typed) {
        // The state is reset for each set. A fragment spread several times at this level is
        // therefore expanded once here and again for the next set.
        occurrences_.clear();
        visited_.clear();
        if (!collect(*typed.set, typed.parent))
            return false;
        // With fewer than two fields, no response key can be shared.
        if (occurrences_.size() < 2)
            return true;
        // Group by response key; the stable sort keeps document order within a key.
        std::stable_sort(occurrences_.begin(), occurrences_.end(), [](const Occurrence& a, const Occurrence& b) {
            return a.field->responseKey() < b.field->responseKey();
        });
        // Grouping costs one unit per collected field, on top of what collect spent.
        budget_ -= qint64(occurrences_.size());
        // Walks runs of equal keys. Keys [a, a, b] give the run [0, 2), which is compared, and [2,
        // 3), which is skipped because it has only one field.
        for (size_t begin = 0; begin < occurrences_.size();) {
            size_t end = begin + 1;
            while (end < occurrences_.size() && occurrences_[end].field->responseKey() == occurrences_[begin].field->responseKey())
                ++end;
            if (end - begin > 1)
                checkGroup(begin, end);
            begin = end;
        }
        // checkGroup can drive the budget below zero without stopping, so exhaustion is only
        // noticed here.
        return budget_ >= 0;
    }

private:
    // Flattens one level into occurrences_ by entering inline fragments and named spreads but
    // never the sub-selections of fields. Each selection costs one unit, and false means the
    // budget ran out. visited_ keeps a fragment from being expanded twice, and that also ends
    // cycles. A spread whose name is not in fragments_ adds nothing.
    bool collect(const SelectionSet& set, const Schema::Type* parent) {
        for (const Selection& s : set.selections) {
            if (--budget_ < 0)
                return false;
            switch (s.kind) {
            case Selection::Kind::Field:
                occurrences_.push_back(Occurrence{&s, parent, {}});
                break;
            case Selection::Kind::InlineFragment:
                // An inline fragment without a type condition keeps the enclosing parent type.
                if (!collect(s.selectionSet, s.typeCondition.isEmpty() ? parent : schema_.type(s.typeCondition)))
                    return false;
                break;
            case Selection::Kind::FragmentSpread: {
                if (visited_.contains(s.name))
                    break;
                visited_.insert(s.name);
                const FragmentDefinition* fragment = fragments_.value(s.name);
                if (fragment && !collect(fragment->selectionSet, schema_.type(fragment->typeCondition)))
                    return false;
                break;
            }
            }
        }
        return true;
    }

    // Fields on two different object types never answer for the same object, so they are exempt. A
    // null parent or an interface or union parent is never exempt.
    static bool distinctObjects(const Occurrence& a, const Occurrence& b) {
        return a.parent && b.parent && a.parent != b.parent && a.parent->kind == TypeKind::Object &&
               b.parent->kind == TypeKind::Object;
    }

    // Compares each field with the representatives kept so far. The first mismatch reports and
    // ends the group, so each key yields at most one error. A field that matches a representative
    // with the same parent is not kept, so the list stays short.
    void checkGroup(size_t begin, size_t end) {
        std::vector<Occurrence*> representatives;
        for (size_t i = begin; i < end; ++i) {
            Occurrence& o = occurrences_[i];
            o.argumentsKey = argumentsKey(*o.field);
            bool same = false;
            for (Occurrence* r : representatives) {
                budget_ -= 1;
                if (distinctObjects(*r, o))
                    continue;
                if (r->field->name != o.field->name) {
                    conflict(*r, o, QStringLiteral("\"%1\" and \"%2\" are different fields").arg(r->field->name, o.field->name));
                    return;
                }
                if (r->argumentsKey != o.argumentsKey) {
                    conflict(*r, o, QStringLiteral("they have differing arguments"));
                    return;
                }
                // A matching representative on a different, non-exempt parent does not make the
                // field a duplicate, so the field is still kept for later comparisons.
                same = same || r->parent == o.parent;
            }
            if (!same)
                representatives.push_back(&o);
        }
    }

    // The earlier occurrence's location comes first. Because the sort is stable, that is the one
    // collected first.
    void conflict(const Occurrence& a, const Occurrence& b, const QString& reason) {
        errors_.push_back(Error{QStringLiteral("Fields \"%1\" conflict because %2. Use different aliases on the fields to fetch "
                                               "both if this was intentional.")
                                    .arg(a.field->responseKey(), reason),
                                {a.field->location, b.field->location}});
    }

    const Schema& schema_;
    const FragmentMap& fragments_;
    qint64& budget_;
    std::vector<Error>& errors_;
    std::vector<Occurrence> occurrences_;
    QSet<QString> visited_;
};

} // namespace

// Runs over every typed selection set with one shared budget and returns false at the first set
// that exhausts it. Errors found before that point stay in errors.
bool checkResponseKeys(const Schema& schema, const FragmentMap& fragments, const std::vector<TypedSelectionSet>& sets,
                       qint64& budget, std::vector<Error>& errors) {
    MergeChecker checker(schema, fragments, budget, errors);
    for (const TypedSelectionSet& typed : sets)
        if (!checker.check(typed))
            return false;
    return true;
}

} // namespace vl::gql
