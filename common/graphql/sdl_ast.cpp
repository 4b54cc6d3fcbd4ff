/*
 * Maps each TypeKind to the SDL keyword that opens its definition, for example Object to "type"
 * and InputObject to "input".
 */
#include "common/graphql/sdl_ast.h"

namespace vl::gql {

QString typeKindName(TypeKind kind) {
    switch (kind) {
    case TypeKind::Scalar: return QStringLiteral("scalar");
    case TypeKind::Object: return QStringLiteral("type");
    case TypeKind::Interface: return QStringLiteral("interface");
    case TypeKind::Union: return QStringLiteral("union");
    case TypeKind::Enum: return QStringLiteral("enum");
    case TypeKind::InputObject: return QStringLiteral("input");
    }
    // Reached only for a value outside the six enumerators, and then it returns an empty string.
    return {};
}

} // namespace vl::gql
