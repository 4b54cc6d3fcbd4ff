#pragma once
// Canonical text of executable documents. Pretty output is indented by two spaces per level;
// compact output keeps only the separators the grammar needs (for request bodies and keys).
// Operations come first, then fragments, each in document order; strings are always printed
// as escaped single-line strings.
#include "common/graphql/ast.h"

namespace vl::gql {

enum class PrintStyle : quint8 { Pretty, Compact };

QString print(const Document& document, PrintStyle style = PrintStyle::Pretty);
QString print(const OperationDefinition& operation, PrintStyle style = PrintStyle::Pretty);
QString print(const FragmentDefinition& fragment, PrintStyle style = PrintStyle::Pretty);

// A value as it is written in a document: {a: 1, b: [true, null]}. With `sortObjectFields`,
// object fields are ordered by name at every depth, so equal inputs print equal.
QString printValue(const Value& value, bool sortObjectFields = false);

// `text` as a quoted GraphQL string literal with escapes.
QString printString(QStringView text);

} // namespace vl::gql
