#pragma once
// Validation of an executable document against a schema. Covered: operation names unique, a lone
// anonymous operation, a root type for each operation kind, fields defined on their type, leaf
// and composite selections, arguments known/unique/required, directives known/placed/unique,
// literal values of the right type, variables unique/of input types/defined/used/in allowed
// positions, fragments unique/known/used/on composite types/without cycles/spreadable, fields
// answering under one response key being the same field with the same arguments, and a bound on
// selection depth counted through fragments.
#include "common/graphql/ast.h"

namespace vl::gql {

class Schema;

struct ValidationLimits {
    int maxDepth = 64;              // nested selection sets and fragment spreads, fragments inlined
    // Steps of the rules that look across definitions (fragments reached from each operation,
    // fields compared under one response key); a document needing more is refused as too complex.
    qint64 maxWork = 1'000'000;
};

// An empty list means the document is valid. Errors come in document order per rule.
std::vector<Error> validate(const Schema& schema, const Document& document, const ValidationLimits& limits = {});

} // namespace vl::gql
