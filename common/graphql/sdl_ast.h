#pragma once
// Syntax tree of GraphQL type-system documents (SDL): schema, types, directive definitions.
// Directives applied to definitions are kept as parsed; the schema model does not interpret them.
#include "common/graphql/ast.h"

namespace vl::gql {

enum class TypeKind : quint8 { Scalar, Object, Interface, Union, Enum, InputObject };

QString typeKindName(TypeKind kind);  // "scalar", "type", "interface", "union", "enum", "input"

// An argument of a field or directive, or a field of an input object.
struct InputValueDefinition {
    QString description;
    QString name;
    TypeRef type;
    std::optional<Value> defaultValue;
    std::vector<Directive> directives;
    SourceLocation location;
};

struct FieldDefinition {
    QString description;
    QString name;
    std::vector<InputValueDefinition> arguments;
    TypeRef type;
    std::vector<Directive> directives;
    SourceLocation location;
};

struct EnumValueDefinition {
    QString description;
    QString name;
    std::vector<Directive> directives;
    SourceLocation location;
};

// One type definition or extension ("extend type …"); the members that apply depend on `kind`.
struct TypeDefinition {
    TypeKind kind = TypeKind::Scalar;
    bool extension = false;
    QString description;
    QString name;
    std::vector<QString> interfaces;                 // Object, Interface
    std::vector<FieldDefinition> fields;             // Object, Interface
    std::vector<InputValueDefinition> inputFields;   // InputObject
    std::vector<QString> members;                    // Union
    std::vector<EnumValueDefinition> enumValues;     // Enum
    std::vector<Directive> directives;
    SourceLocation location;
};

struct RootOperationTypeDefinition {
    OperationType operation = OperationType::Query;
    QString type;
    SourceLocation location;
};

struct SchemaDefinition {
    bool extension = false;
    QString description;
    std::vector<RootOperationTypeDefinition> roots;
    std::vector<Directive> directives;
    SourceLocation location;
};

struct DirectiveDefinition {
    QString description;
    QString name;  // without "@"
    std::vector<InputValueDefinition> arguments;
    bool repeatable = false;
    std::vector<QString> locations;  // e.g. "FIELD", "FRAGMENT_SPREAD"
    SourceLocation location;
};

struct TypeSystemDocument {
    std::vector<SchemaDefinition> schemas;
    std::vector<TypeDefinition> types;
    std::vector<DirectiveDefinition> directives;
};

} // namespace vl::gql
