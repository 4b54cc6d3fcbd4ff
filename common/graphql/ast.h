#pragma once
// Syntax tree of executable GraphQL documents (operations and fragments). Plain structs held in
// vectors and owned by their Document; nodes refer to each other by name, never by pointer.
#include "common/graphql/error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace vl::gql {

struct ObjectField;

// A value literal. Numbers keep their source text; strings hold their decoded contents.
struct Value {
    enum class Kind : quint8 { Null, Variable, Int, Float, String, Boolean, Enum, List, Object };

    Kind kind = Kind::Null;
    bool boolean = false;        // Boolean
    bool block = false;          // String written as a block string (the printer does not keep it)
    QString text;                // Variable name (no "$"), number text, string contents, enum name
    std::vector<Value> items;    // List
    std::vector<ObjectField> fields;  // Object, in source order
    SourceLocation location;

    const Value* field(QStringView name) const;
};

struct ObjectField {
    QString name;
    Value value;
    SourceLocation location;
};

// A type reference such as "[ID!]!": the named type plus its wrappers, outermost first
// ('N' non-null, 'L' list): "[ID!]!" is {name "ID", wrappers "NLN"}.
struct TypeRef {
    QString name;
    QByteArray wrappers;
    SourceLocation location;

    bool isNonNull() const { return !wrappers.isEmpty() && wrappers.front() == 'N'; }
    bool isList() const { return !wrappers.isEmpty() && wrappers.front() == 'L'; }
    bool isNamed() const { return wrappers.isEmpty(); }
    // The type inside the outermost wrapper ("[ID!]!" → "[ID!]" → "ID!" → "ID").
    TypeRef ofType() const;
    // This type without an outer non-null ("ID!" → "ID", "ID" → "ID").
    TypeRef nullable() const;
    QString toString() const;

    friend bool operator==(const TypeRef& a, const TypeRef& b) { return a.name == b.name && a.wrappers == b.wrappers; }
};

struct Argument {
    QString name;
    Value value;
    SourceLocation location;
};

struct Directive {
    QString name;
    std::vector<Argument> arguments;
    SourceLocation location;

    const Argument* argument(QStringView name) const;
};

struct Selection;

struct SelectionSet {
    std::vector<Selection> selections;
    SourceLocation location;

    bool empty() const { return selections.empty(); }
};

struct Selection {
    enum class Kind : quint8 { Field, FragmentSpread, InlineFragment };

    Kind kind = Kind::Field;
    QString alias;          // Field: empty without an alias
    QString name;           // Field name, or the spread fragment's name
    QString typeCondition;  // InlineFragment: empty without "on Type"
    std::vector<Argument> arguments;    // Field
    std::vector<Directive> directives;
    SelectionSet selectionSet;          // Field (may be empty) and InlineFragment
    SourceLocation location;

    const QString& responseKey() const { return alias.isEmpty() ? name : alias; }
    const Argument* argument(QStringView argName) const;
};

enum class OperationType : quint8 { Query, Mutation, Subscription };

QString operationTypeName(OperationType type);  // "query", "mutation", "subscription"

struct VariableDefinition {
    QString name;  // without "$"
    TypeRef type;
    std::optional<Value> defaultValue;
    std::vector<Directive> directives;
    SourceLocation location;
};

struct OperationDefinition {
    OperationType type = OperationType::Query;
    QString name;  // empty for an anonymous operation
    std::vector<VariableDefinition> variables;
    std::vector<Directive> directives;
    SelectionSet selectionSet;
    SourceLocation location;

    const VariableDefinition* variable(QStringView varName) const;
};

struct FragmentDefinition {
    QString name;
    QString typeCondition;
    std::vector<Directive> directives;
    SelectionSet selectionSet;
    SourceLocation location;
};

struct Document {
    std::vector<OperationDefinition> operations;
    std::vector<FragmentDefinition> fragments;

    // The operation called `name`; with an empty name, the only operation of the document.
    // Null when there is no such operation or the choice is ambiguous.
    const OperationDefinition* operation(QStringView name = {}) const;
    const FragmentDefinition* fragment(QStringView name) const;
};

// Fragments by name (the first definition of a name wins).
using FragmentMap = QHash<QString, const FragmentDefinition*>;
FragmentMap fragmentMap(const Document& document);

} // namespace vl::gql
