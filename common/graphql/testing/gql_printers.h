#pragma once
// Readable GoogleTest output for GraphQL test values.
#include "common/graphql/error.h"

#include <ostream>

namespace vl::gql {

inline void PrintTo(const SourceLocation& at, std::ostream* os) { *os << at.line << ':' << at.column; }

} // namespace vl::gql
