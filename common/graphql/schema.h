#pragma once
// A GraphQL schema built from SDL: types with their fields, arguments and input fields, the root
// operation types and the directives that documents may use. Immutable once built; share it.
//
// Directives applied to type-system definitions (@deprecated and the like) are parsed but not
// interpreted. Introspection (__schema, __type) is not part of the model; __typename is.
#include "common/graphql/ast.h"
#include "common/graphql/parser.h"
#include "common/graphql/sdl_ast.h"

#include <QHash>
#include <QSet>
#include <memory>

namespace vl::gql {

class Schema;

struct SchemaResult {
    std::shared_ptr<const Schema> schema;  // null when there are errors
    std::vector<Error> errors;

    bool ok() const { return schema != nullptr; }
};

// An argument, an input-object field or a directive argument.
struct InputValue {
    QString name;
    QString description;
    TypeRef type;
    std::optional<Value> defaultValue;
    SourceLocation location;
};

class Schema {
public:
    struct Field {
        QString name;
        QString description;
        TypeRef type;
        std::vector<InputValue> arguments;
        SourceLocation location;

        const InputValue* argument(QStringView argName) const;
    };

    struct Type {
        TypeKind kind = TypeKind::Scalar;
        QString name;
        QString description;
        bool builtin = false;
        std::vector<Field> fields;              // Object, Interface
        std::vector<InputValue> inputFields;    // InputObject
        std::vector<QString> interfaces;        // Object, Interface
        std::vector<QString> members;           // Union
        std::vector<QString> enumValues;        // Enum
        SourceLocation location;

        const Field* field(const QString& fieldName) const;
        const Field* field(QStringView fieldName) const { return field(fieldName.toString()); }
        const InputValue* inputField(QStringView fieldName) const;
        bool hasEnumValue(const QString& value) const { return enumValueSet_.contains(value); }
        bool hasEnumValue(QStringView value) const { return hasEnumValue(value.toString()); }

        bool isComposite() const { return kind == TypeKind::Object || kind == TypeKind::Interface || kind == TypeKind::Union; }
        bool isAbstract() const { return kind == TypeKind::Interface || kind == TypeKind::Union; }
        bool isLeaf() const { return kind == TypeKind::Scalar || kind == TypeKind::Enum; }
        bool isInput() const { return kind == TypeKind::Scalar || kind == TypeKind::Enum || kind == TypeKind::InputObject; }
        bool isOutput() const { return kind != TypeKind::InputObject; }

    private:
        friend class SchemaBuilder;
        QHash<QString, qsizetype> fieldIndex_;
        QSet<QString> enumValueSet_;
    };

    struct Directive {
        QString name;
        std::vector<InputValue> arguments;
        std::vector<QString> locations;
        bool repeatable = false;
        bool builtin = false;

        const InputValue* argument(QStringView argName) const;
        bool allowedAt(QStringView location) const;
    };

    static SchemaResult fromSdl(QStringView sdl, const ParseLimits& limits = sdlParseLimits());
    static SchemaResult fromDocument(const TypeSystemDocument& document);

    const Type* type(const QString& name) const;
    const Type* type(QStringView name) const { return type(name.toString()); }
    const Type* rootType(OperationType operation) const;
    const Directive* directive(const QString& name) const;
    const Directive* directive(QStringView name) const { return directive(name.toString()); }
    const std::vector<Type>& types() const { return types_; }
    const std::vector<Directive>& directives() const { return directives_; }

    // The type a reference names (wrappers ignored), or null.
    const Type* namedType(const TypeRef& ref) const { return type(ref.name); }
    bool isInputType(const TypeRef& ref) const;
    bool isOutputType(const TypeRef& ref) const;

    // Object types an abstract type may stand for (interface implementers, union members).
    const std::vector<QString>& possibleTypes(const Type& abstractType) const;
    bool isPossibleType(const Type& abstractType, QStringView objectType) const;
    // Whether a fragment on `typeCondition` applies to an object of type `objectType`.
    bool fragmentApplies(const QString& typeCondition, const QString& objectType) const;
    // Whether some object type could satisfy both composite types.
    bool typesOverlap(const Type& a, const Type& b) const;
    // Whether a value of type `sub` is always a valid `super` (covariant output types).
    bool isSubType(const TypeRef& sub, const TypeRef& super) const;

private:
    friend class SchemaBuilder;

    std::vector<Type> types_;
    QHash<QString, qsizetype> typeIndex_;
    std::vector<Directive> directives_;
    QHash<QString, qsizetype> directiveIndex_;
    QString roots_[3];
    QHash<QString, std::vector<QString>> possibleTypes_;
};

} // namespace vl::gql
