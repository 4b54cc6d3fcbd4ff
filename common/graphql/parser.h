#pragma once
// Parsers for executable documents (operations, fragments) and type-system documents (SDL).
// Hostile input is bounded: source length, token count and nesting depth are limited, and a
// document over a limit is refused with an error instead of exhausting the stack or the time.
#include "common/graphql/ast.h"
#include "common/graphql/sdl_ast.h"

#include <QStringView>
#include <optional>

namespace vl::gql {

struct ParseLimits {
    qsizetype maxSourceLength = 1024 * 1024;  // UTF-16 code units
    int maxTokens = 100'000;
    int maxDepth = 64;  // nested selection sets, list and object values, list types
};

// Limits for a schema file: larger, since the school API's SDL is one big document.
ParseLimits sdlParseLimits();

template <class T>
struct ParseResult {
    std::optional<T> value;
    Error error;  // set when value is empty

    bool ok() const { return value.has_value(); }
};

// An executable document. Type-system definitions in it are a syntax error.
ParseResult<Document> parseDocument(QStringView source, const ParseLimits& limits = {});

// A type-system document. Operations and fragments in it are a syntax error.
ParseResult<TypeSystemDocument> parseTypeSystem(QStringView source, const ParseLimits& limits = sdlParseLimits());

} // namespace vl::gql
