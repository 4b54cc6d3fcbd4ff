#pragma once
// Checks a value literal against an input type: scalars, enum values, input-object fields
// (known, unique, required ones present), lists (a single value counts as a list of one) and
// nulls in non-null positions. Variables are not resolved; each one is reported as a usage
// with the type its position expects.
#include "common/graphql/ast.h"

namespace vl::gql {

class Schema;

struct VariableUsage {
    const Value* variable = nullptr;
    TypeRef expectedType;
    bool locationHasDefault = false;  // the argument or input field has a default value
};

void checkLiteral(const Schema& schema, const Value& value, const TypeRef& type, std::vector<Error>& errors,
                  std::vector<VariableUsage>* usages = nullptr, bool locationHasDefault = false);

// Whether an Int literal's text fits a 32-bit signed integer.
bool fitsInt32(QStringView intText);

} // namespace vl::gql
