#pragma once
// Execution of one validated operation: fields resolved through the registry, values completed
// against their types (lists, abstract types, leaf serialisation), errors collected with their
// path, and nulls propagated to the nearest nullable position. Root fields of a mutation run
// one after another in document order.
#include "common/graphql/ast.h"
#include "common/graphql/schema.h"
#include "devserver/graphql/resolver_registry.h"

#include <QJsonObject>
#include <any>

namespace vl::gql {

struct ExecutionInput {
    const Schema& schema;
    const Document& document;             // validated against `schema`
    const OperationDefinition& operation;
    const QJsonObject& variables;         // coerced (coerceVariables)
    const ResolverRegistry& registry;
    std::any request;                     // handed to resolvers as ResolveContext::request
    QJsonValue rootValue = QJsonObject(); // parent value of the root fields
};

// {"data": …} plus "errors" when there were any. Each error is {message, locations, path,
// extensions: {code, …}}.
QJsonObject execute(const ExecutionInput& input);

// Error codes the executor itself uses.
inline constexpr char16_t kCodeUnavailable[] = u"UNAVAILABLE";  // root field without a resolver
inline constexpr char16_t kCodeInternal[] = u"INTERNAL";        // a resolver threw, or a value did not fit its type
inline constexpr char16_t kCodeBadUserInput[] = u"BAD_USER_INPUT";  // an argument could not be coerced

} // namespace vl::gql
