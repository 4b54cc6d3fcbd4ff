#pragma once
// Value literals as JSON, with variables substituted from a JSON object. Untyped: enum values
// become strings and numbers doubles; the server's typed coercion lives with the executor.
#include "common/graphql/ast.h"

#include <QJsonObject>
#include <QJsonValue>

namespace vl::gql {

// A variable missing from `variables` becomes null (inside an object the field is left out).
QJsonValue valueToJson(const Value& value, const QJsonObject& variables = {});

// Field or directive arguments as a JSON object, in source order of their names. An argument
// whose value is a variable missing from `variables` is left out.
QJsonObject argumentsToJson(const std::vector<Argument>& arguments, const QJsonObject& variables = {});

// `variables` plus the operation's default values for variables it does not contain.
QJsonObject variablesWithDefaults(const OperationDefinition& operation, const QJsonObject& variables);

} // namespace vl::gql
