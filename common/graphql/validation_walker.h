#pragma once
// Internal to validation: the typed walk over one operation or fragment, and the facts it
// gathers for the rules that look across definitions (variables, spreads, depth).
#include "common/graphql/schema.h"
#include "common/graphql/value_check.h"

namespace vl::gql {

struct DefinitionFacts {
    // Variables in argument values, with the type their position expects (an empty name when
    // the position could not be typed).
    std::vector<VariableUsage> usages;
    // Fragment spreads with the nesting level at which they occur (the definition's own selection
    // set is level 1; a spread adds one more).
    struct Spread {
        const Selection* selection = nullptr;
        int level = 0;
    };
    std::vector<Spread> spreads;
    int depth = 0;  // deepest nesting within the definition itself, fragments not inlined
};

// A selection set with the type its fields are selected on (null when unknown).
struct TypedSelectionSet {
    const SelectionSet* set = nullptr;
    const Schema::Type* parent = nullptr;
};

class SelectionWalker {
public:
    SelectionWalker(const Schema& schema, const FragmentMap& fragments, std::vector<Error>& errors)
        : schema_(schema), fragments_(fragments), errors_(errors) {}

    void walkOperation(const OperationDefinition& operation, DefinitionFacts& facts);
    void walkFragment(const FragmentDefinition& fragment, DefinitionFacts& facts);

    // Every selection set visited, with its parent type.
    const std::vector<TypedSelectionSet>& selectionSets() const { return sets_; }

private:
    void selectionSet(const SelectionSet& set, const Schema::Type* parent, int level, DefinitionFacts& facts);
    void field(const Selection& field, const Schema::Type* parent, int level, DefinitionFacts& facts);
    void inlineFragment(const Selection& fragment, const Schema::Type* parent, int level, DefinitionFacts& facts);
    void fragmentSpread(const Selection& spread, const Schema::Type* parent, int level, DefinitionFacts& facts);
    void directives(const std::vector<Directive>& list, QStringView location, DefinitionFacts& facts);
    // `owner` is the directive's name, or the field's name with `parent` its type.
    void arguments(const std::vector<Argument>& given, const std::vector<InputValue>* defined, const QString& owner,
                   const Schema::Type* parent, bool isDirective, const SourceLocation& at, DefinitionFacts& facts);
    const Schema::Type* compositeCondition(const QString& typeCondition, const SourceLocation& at, const QString& fragmentName);
    void error(const SourceLocation& at, const QString& message) { errors_.push_back(Error{message, {at}}); }

    const Schema& schema_;
    const FragmentMap& fragments_;
    std::vector<Error>& errors_;
    std::vector<TypedSelectionSet> sets_;
};

// Fields under one response key in a selection set (fragments at that level included) must be
// the same field with the same arguments, unless they are selected on two different object types.
// Spends `budget`; returns false, having added no error, when it runs out.
bool checkResponseKeys(const Schema& schema, const FragmentMap& fragments, const std::vector<TypedSelectionSet>& sets,
                       qint64& budget, std::vector<Error>& errors);

} // namespace vl::gql
