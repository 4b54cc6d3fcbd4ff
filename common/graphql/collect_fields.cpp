/*
 * Implements GraphQL field collection. A Collector walks a selection set recursively and drops
 * nodes excluded by @skip/@include. It descends into fragment spreads and inline fragments whose
 * type condition applies, and appends each field to the group for its response key. index_ maps a
 * key to its position in groups_, so groups stay in first-seen order. collectSubfields feeds
 * several fields through one Collector so their sub-selections merge into shared groups and share
 * one set of visited fragments.
 */
#include "common/graphql/collect_fields.h"

#include <QSet>

namespace vl::gql {

namespace {

bool ifArgument(const Directive& directive, const QJsonObject& variables) {
    // A missing "if" argument counts as false, so a bare @skip keeps the node and a bare @include
    // drops it.
    const Argument* condition = directive.argument(u"if");
    if (!condition)
        return false;
    const Value& value = condition->value;
    if (value.kind == Value::Kind::Boolean)
        return value.boolean;
    if (value.kind == Value::Kind::Variable) {
        // An unbound variable gives an undefined QJsonValue, which is not a bool and so counts as
        // false.
        const QJsonValue bound = variables.value(value.text);
        return bound.isBool() && bound.toBool();
    }
    return false;
}

class Collector {
public:
    Collector(const FragmentMap& fragments, const QJsonObject& variables, const QString& objectType,
              const TypeConditionMatcher& applies)
        : fragments_(fragments), variables_(variables), objectType_(objectType), applies_(applies) {}

    void collect(const SelectionSet& set) {
        for (const Selection& selection : set.selections) {
            // Exclusion is checked before the kind, so it applies to fields, spreads and inline
            // fragments alike.
            if (!shouldInclude(selection.directives, variables_))
                continue;
            switch (selection.kind) {
            case Selection::Kind::Field: {
                const QString& key = selection.responseKey();
                const auto it = index_.constFind(key);
                if (it == index_.constEnd()) {
                    // The index is taken before the push, which is exactly where the new group
                    // lands.
                    index_.insert(key, groups_.size());
                    groups_.push_back(FieldGroup{key, {&selection}});
                } else {
                    groups_[it.value()].fields.push_back(&selection);
                }
                break;
            }
            case Selection::Kind::FragmentSpread: {
                // Each fragment name is spread at most once per Collector, which also ends cycles.
                // The name is marked even when the fragment is missing or its type does not apply.
                if (visited_.contains(selection.name))
                    break;
                visited_.insert(selection.name);
                // An unknown name gives null from the map, so the spread is quietly skipped.
                const FragmentDefinition* fragment = fragments_.value(selection.name);
                if (fragment && typeApplies(fragment->typeCondition))
                    collect(fragment->selectionSet);
                break;
            }
            case Selection::Kind::InlineFragment:
                // An inline fragment without a type condition always applies.
                if (selection.typeCondition.isEmpty() || typeApplies(selection.typeCondition))
                    collect(selection.selectionSet);
                break;
            }
        }
    }

    // Moves the groups out; index_ still holds their old positions.
    std::vector<FieldGroup> take() { return std::move(groups_); }

private:
    bool typeApplies(const QString& condition) const {
        return applies_ ? applies_(condition, objectType_) : condition == objectType_;
    }

    // All four are references, so each argument must outlive the Collector. The functions below
    // keep it inside one call.
    const FragmentMap& fragments_;
    const QJsonObject& variables_;
    const QString& objectType_;
    const TypeConditionMatcher& applies_;
    std::vector<FieldGroup> groups_;
    QHash<QString, size_t> index_;
    QSet<QString> visited_;
};

} // namespace

bool shouldInclude(const std::vector<Directive>& directives, const QJsonObject& variables) {
    for (const Directive& directive : directives) {
        // Each directive is tested in turn, so any single failing condition excludes the node
        // whatever the others say.
        if (directive.name == u"skip" && ifArgument(directive, variables))
            return false;
        if (directive.name == u"include" && !ifArgument(directive, variables))
            return false;
    }
    return true;
}

std::vector<FieldGroup> collectFields(const SelectionSet& selectionSet, const FragmentMap& fragments,
                                      const QJsonObject& variables, const QString& objectType,
                                      const TypeConditionMatcher& applies) {
    Collector collector(fragments, variables, objectType, applies);
    collector.collect(selectionSet);
    return collector.take();
}

std::vector<FieldGroup> collectSubfields(const std::vector<const Selection*>& fields, const FragmentMap& fragments,
                                         const QJsonObject& variables, const QString& objectType,
                                         const TypeConditionMatcher& applies) {
    Collector collector(fragments, variables, objectType, applies);
    for (const Selection* field : fields)
        collector.collect(field->selectionSet);
    return collector.take();
}

} // namespace vl::gql
