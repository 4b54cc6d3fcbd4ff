#pragma once
// Field collection: the fields a selection set asks of an object of a given type, grouped by
// response key in first-seen order, after @skip/@include and fragment type conditions.
#include "common/graphql/ast.h"

#include <QJsonObject>
#include <functional>

namespace vl::gql {

struct FieldGroup {
    QString responseKey;
    std::vector<const Selection*> fields;  // every field node answering under this key

    const Selection& first() const { return *fields.front(); }
};

// Whether a fragment on `typeCondition` applies to an object whose type is `objectType`.
// Without one, only an exact name match applies (give a schema-aware one for interfaces/unions).
using TypeConditionMatcher = std::function<bool(const QString& typeCondition, const QString& objectType)>;

// False when @skip(if: true) or @include(if: false) is among `directives`. A variable argument is
// read from `variables`; a missing or non-Boolean value counts as false.
bool shouldInclude(const std::vector<Directive>& directives, const QJsonObject& variables);

std::vector<FieldGroup> collectFields(const SelectionSet& selectionSet, const FragmentMap& fragments,
                                      const QJsonObject& variables, const QString& objectType,
                                      const TypeConditionMatcher& applies = {});

// The merged sub-selections of several field nodes that answer under one key.
std::vector<FieldGroup> collectSubfields(const std::vector<const Selection*>& fields, const FragmentMap& fragments,
                                         const QJsonObject& variables, const QString& objectType,
                                         const TypeConditionMatcher& applies = {});

} // namespace vl::gql
