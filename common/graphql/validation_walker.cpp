/*
 * Checks one operation or fragment definition against the schema, appending errors to the shared
 * vector and gathering facts that the rules spanning several definitions read. walkOperation and
 * walkFragment begin at level 1 with the root type or the fragment's condition type. selectionSet
 * records each set whose parent type is known and dispatches to field, inlineFragment and
 * fragmentSpread, which recurse one level deeper. Directives and arguments at every node pass
 * through directives() and arguments(), so variable usages collect in facts.usages. Spreads are
 * recorded with their level but never followed. A null parent skips the type checks while the walk
 * still goes on below it.
 */
#include "common/graphql/validation_walker.h"

#include <QSet>

namespace vl::gql {

namespace {

// Records every variable inside a value whose position has no argument definition, recursing
// through list items and object field values. Each usage gets an empty expected type and no
// default, which tells later rules the position could not be typed; literals and null add nothing.
void collectUntypedVariables(const Value& value, std::vector<VariableUsage>& usages) {
    switch (value.kind) {
    case Value::Kind::Variable: usages.push_back(VariableUsage{&value, {}, false}); return;
    case Value::Kind::List:
        for (const Value& item : value.items)
            collectUntypedVariables(item, usages);
        return;
    case Value::Kind::Object:
        for (const ObjectField& field : value.fields)
            collectUntypedVariables(field.value, usages);
        return;
    default: return;
    }
}

// Names the directive location for an operation's own directives; the trailing empty return is
// reached only for a value outside the three enumerators.
QString operationLocation(OperationType type) {
    switch (type) {
    case OperationType::Query: return QStringLiteral("QUERY");
    case OperationType::Mutation: return QStringLiteral("MUTATION");
    case OperationType::Subscription: return QStringLiteral("SUBSCRIPTION");
    }
    return {};
}

} // namespace

void SelectionWalker::walkOperation(const OperationDefinition& operation, DefinitionFacts& facts) {
    directives(operation.directives, operationLocation(operation.type), facts);
    // Only the directives of variable definitions are checked here; their types and default values
    // are not.
    for (const VariableDefinition& variable : operation.variables)
        directives(variable.directives, u"VARIABLE_DEFINITION", facts);
    selectionSet(operation.selectionSet, schema_.rootType(operation.type), 1, facts);
}

void SelectionWalker::walkFragment(const FragmentDefinition& fragment, DefinitionFacts& facts) {
    // compositeCondition reports an unknown or non-composite condition and returns null, so the
    // body is still walked, just untyped.
    const Schema::Type* parent = compositeCondition(fragment.typeCondition, fragment.location, fragment.name);
    directives(fragment.directives, u"FRAGMENT_DEFINITION", facts);
    selectionSet(fragment.selectionSet, parent, 1, facts);
}

void SelectionWalker::selectionSet(const SelectionSet& set, const Schema::Type* parent, int level, DefinitionFacts& facts) {
    // depth keeps the deepest level reached; for example, `{ a { b } }` visits levels 1 and 2 and
    // leaves depth 2.
    facts.depth = qMax(facts.depth, level);
    // Only sets with a known parent type are kept for the response-key check, which needs that
    // type.
    if (parent)
        sets_.push_back(TypedSelectionSet{&set, parent});
    for (const Selection& selection : set.selections) {
        switch (selection.kind) {
        case Selection::Kind::Field: field(selection, parent, level, facts); break;
        case Selection::Kind::InlineFragment: inlineFragment(selection, parent, level, facts); break;
        case Selection::Kind::FragmentSpread: fragmentSpread(selection, parent, level, facts); break;
        }
    }
}

void SelectionWalker::field(const Selection& field, const Schema::Type* parent, int level, DefinitionFacts& facts) {
    directives(field.directives, u"FIELD", facts);
    std::optional<TypeRef> type;
    const std::vector<InputValue>* argumentDefinitions = nullptr;
    // A static empty list gives __typename a non-null set of argument definitions, so any argument
    // passed to it is reported as unknown.
    static const std::vector<InputValue> noArguments;
    // __typename is accepted on any typed parent and is treated as a String field that takes no
    // arguments.
    if (parent && field.name == u"__typename") {
        type = TypeRef{QStringLiteral("String"), "N", {}};
        argumentDefinitions = &noArguments;
    } else if (parent) {
        if (const Schema::Field* definition = parent->field(field.name)) {
            type = definition->type;
            argumentDefinitions = &definition->arguments;
        } else {
            // An unknown field leaves both type and argumentDefinitions empty, so its arguments
            // are not reported as unknown and their variables are recorded untyped.
            error(field.location, QStringLiteral("Cannot query field \"%1\" on type \"%2\".").arg(field.name, parent->name));
        }
    }
    arguments(field.arguments, argumentDefinitions, field.name, parent, false, field.location, facts);

    // Stays null unless the field's named type is composite, so the children of a leaf field or an
    // unknown field are walked untyped.
    const Schema::Type* subParent = nullptr;
    if (type) {
        const Schema::Type* fieldType = schema_.namedType(*type);
        if (fieldType && fieldType->isLeaf() && !field.selectionSet.empty())
            error(field.location, QStringLiteral("Field \"%1\" must not have a selection since type \"%2\" has no subfields.")
                                      .arg(field.name, type->toString()));
        if (fieldType && fieldType->isComposite()) {
            if (field.selectionSet.empty())
                error(field.location, QStringLiteral("Field \"%1\" of type \"%2\" must have a selection of subfields. Did you mean \"%1 { ... }\"?")
                                          .arg(field.name, type->toString()));
            subParent = fieldType;
        }
    }
    // The set is walked even when having it is an error, so nested directives, variables and depth
    // are still collected.
    if (!field.selectionSet.empty())
        selectionSet(field.selectionSet, subParent, level + 1, facts);
}

void SelectionWalker::inlineFragment(const Selection& fragment, const Schema::Type* parent, int level, DefinitionFacts& facts) {
    directives(fragment.directives, u"INLINE_FRAGMENT", facts);
    // With no type condition, the fragment keeps its parent's type.
    const Schema::Type* condition = parent;
    if (!fragment.typeCondition.isEmpty())
        condition = compositeCondition(fragment.typeCondition, fragment.location, {});
    // The overlap check runs only when both types are known; a failed condition was already
    // reported by compositeCondition.
    if (condition && parent && !schema_.typesOverlap(*condition, *parent))
        error(fragment.location, QStringLiteral("Fragment cannot be spread here as objects of type \"%1\" can never be of type \"%2\".")
                                     .arg(parent->name, condition->name));
    // An inline fragment counts as one nesting level; `{ ... on T { a } }` reaches depth 3.
    selectionSet(fragment.selectionSet, condition, level + 1, facts);
}

void SelectionWalker::fragmentSpread(const Selection& spread, const Schema::Type* parent, int level, DefinitionFacts& facts) {
    directives(spread.directives, u"FRAGMENT_SPREAD", facts);
    // The spread is recorded before the lookup, so spreads of unknown fragments are listed too;
    // level + 1 is where the fragment's own selection set would sit. The fragment's body is not
    // walked here.
    facts.spreads.push_back(DefinitionFacts::Spread{&spread, level + 1});
    const FragmentDefinition* fragment = fragments_.value(spread.name);
    if (!fragment) {
        error(spread.location, QStringLiteral("Unknown fragment \"%1\".").arg(spread.name));
        return;
    }
    // The condition is looked up directly rather than through compositeCondition, so an unknown or
    // non-composite condition is not reported again at each spread.
    const Schema::Type* condition = schema_.type(fragment->typeCondition);
    if (parent && condition && condition->isComposite() && !schema_.typesOverlap(*condition, *parent))
        error(spread.location, QStringLiteral("Fragment \"%1\" cannot be spread here as objects of type \"%2\" can never be of type \"%3\".")
                                   .arg(spread.name, parent->name, condition->name));
}

void SelectionWalker::directives(const std::vector<Directive>& list, QStringView location, DefinitionFacts& facts) {
    // Duplicates are tracked per directive list, so the same non-repeatable directive may appear
    // on two different fields.
    QSet<QString> seen;
    for (const Directive& directive : list) {
        const Schema::Directive* definition = schema_.directive(directive.name);
        if (!definition) {
            error(directive.location, QStringLiteral("Unknown directive \"@%1\".").arg(directive.name));
            // The arguments of an unknown directive are still walked without definitions, so their
            // variables are recorded untyped and no argument gets an unknown-argument error. The
            // directive is not added to seen, so repeating it produces only unknown-directive
            // errors.
            arguments(directive.arguments, nullptr, directive.name, nullptr, true, directive.location, facts);
            continue;
        }
        if (!definition->allowedAt(location))
            error(directive.location, QStringLiteral("Directive \"@%1\" may not be used on %2.").arg(directive.name, location.toString()));
        // Each further copy of a non-repeatable directive gets its own error: three `@skip` on one
        // field give two errors.
        if (!definition->repeatable && seen.contains(directive.name))
            error(directive.location, QStringLiteral("The directive \"@%1\" can only be used once at this location.").arg(directive.name));
        seen.insert(directive.name);
        // Passing a null parent together with isDirective true selects the directive wording for
        // the messages.
        arguments(directive.arguments, &definition->arguments, directive.name, nullptr, true, directive.location, facts);
    }
}

void SelectionWalker::arguments(const std::vector<Argument>& given, const std::vector<InputValue>* defined,
                                const QString& owner, const Schema::Type* parent, bool isDirective, const SourceLocation& at,
                                DefinitionFacts& facts) {
    // Nothing given and nothing defined means nothing to check.
    if (given.empty() && (!defined || defined->empty()))
        return;
    QSet<QString> seen;
    for (const Argument& argument : given) {
        if (seen.contains(argument.name)) {
            error(argument.location, QStringLiteral("There can be only one argument named \"%1\".").arg(argument.name));
            // A repeated argument is reported and skipped entirely: its value is not checked and
            // its variables are not recorded.
            continue;
        }
        seen.insert(argument.name);
        const InputValue* definition = nullptr;
        if (defined) {
            for (const InputValue& candidate : *defined)
                if (candidate.name == argument.name)
                    definition = &candidate;
            // Unknown arguments are reported only when definitions exist; with none (an unknown
            // field or directive) they pass silently.
            if (!definition)
                error(argument.location, isDirective
                                             ? QStringLiteral("Unknown argument \"%1\" on directive \"@%2\".").arg(argument.name, owner)
                                             : QStringLiteral("Unknown argument \"%1\" on field \"%2.%3\".")
                                                   .arg(argument.name, parent ? parent->name : QString(), owner));
        }
        // A known argument is checked as a literal, and its variables get the argument's type and
        // default flag; any other argument only has its variables recorded untyped.
        if (definition)
            checkLiteral(schema_, argument.value, definition->type, errors_, &facts.usages, definition->defaultValue.has_value());
        else
            collectUntypedVariables(argument.value, facts.usages);
    }
    if (!defined)
        return;
    for (const InputValue& definition : *defined) {
        // An argument is required only when it is non-null and has no default; a repeated argument
        // counts as given because its first occurrence was recorded. The error is reported at
        // `at`, the field or directive.
        if (!definition.type.isNonNull() || definition.defaultValue || seen.contains(definition.name))
            continue;
        const QString shortOwner = isDirective ? QStringLiteral("Directive \"@%1\"").arg(owner)
                                               : QStringLiteral("Field \"%1\"").arg(owner);
        error(at, QStringLiteral("%1 argument \"%2\" of type \"%3\" is required, but it was not provided.")
                      .arg(shortOwner, definition.name, definition.type.toString()));
    }
}

const Schema::Type* SelectionWalker::compositeCondition(const QString& typeCondition, const SourceLocation& at,
                                                        const QString& fragmentName) {
    const Schema::Type* type = schema_.type(typeCondition);
    if (!type) {
        error(at, QStringLiteral("Unknown type \"%1\".").arg(typeCondition));
        return nullptr;
    }
    if (!type->isComposite()) {
        // An empty fragmentName marks an inline fragment, which takes the message that carries no
        // name.
        error(at, fragmentName.isEmpty()
                      ? QStringLiteral("Fragment cannot condition on non composite type \"%1\".").arg(typeCondition)
                      : QStringLiteral("Fragment \"%1\" cannot condition on non composite type \"%2\".").arg(fragmentName, typeCondition));
        return nullptr;
    }
    return type;
}

} // namespace vl::gql
