#pragma once
// Input coercion on the server: the request's JSON variables against the operation's variable
// definitions, and field arguments (literals with variables inside) against the schema. The
// results are JSON in the shapes resolvers read: Int and Float as numbers, ID, String and enum
// values as strings, input objects with their defaults applied. Error messages name the position
// of a bad value but never repeat the value (it may be a password).
#include "common/graphql/ast.h"
#include "common/graphql/schema.h"

#include <QJsonObject>

namespace vl::gql {

class ResolverRegistry;

struct CoercedVariables {
    QJsonObject values;
    std::vector<Error> errors;

    bool ok() const { return errors.empty(); }
};

CoercedVariables coerceVariables(const Schema& schema, const OperationDefinition& operation, const QJsonObject& inputs,
                                 const ResolverRegistry* scalars = nullptr);

// Field or directive arguments. On failure returns false with a message in `error`.
bool coerceArguments(const Schema& schema, const std::vector<InputValue>& definitions, const std::vector<Argument>& given,
                     const QJsonObject& variables, const ResolverRegistry* scalars, QJsonObject& out, QString& error);

} // namespace vl::gql
