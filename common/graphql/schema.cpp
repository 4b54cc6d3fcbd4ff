/*
 * Builds a checked schema from a parsed type-system document and answers type-relation queries
 * against it. SchemaBuilder fills a fresh Schema in fixed passes: standard scalars and directives,
 * type definitions, extensions, directive definitions, root types, per-type checks that also fill
 * the field and enum-value lookups, possible types of abstract types, interface conformance, and
 * finally default values. Types and directives live in vectors, with name-to-position hashes for
 * lookup. The result carries the schema only when no pass reported an error. The relation helpers
 * (fragmentApplies, typesOverlap, isSubType) depend on the possible-type lists that
 * computePossibleTypes fills.
 */
#include "common/graphql/schema.h"

#include "common/graphql/value_check.h"

#include <algorithm>

namespace vl::gql {

// Linear scan that returns the first argument with that name, or nullptr when there is none. With
// duplicate names, which the builder reports, the first one wins.
const InputValue* Schema::Field::argument(QStringView argName) const {
    for (const InputValue& a : arguments)
        if (a.name == argName)
            return &a;
    return nullptr;
}

// Uses fieldIndex_, which indexAndCheckTypes fills, so no field is found before that pass has run.
// For a duplicate name, the index holds the first occurrence.
const Schema::Field* Schema::Type::field(const QString& fieldName) const {
    const auto it = fieldIndex_.constFind(fieldName);
    return it == fieldIndex_.constEnd() ? nullptr : &fields[size_t(it.value())];
}

const InputValue* Schema::Type::inputField(QStringView fieldName) const {
    for (const InputValue& f : inputFields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

const InputValue* Schema::Directive::argument(QStringView argName) const {
    for (const InputValue& a : arguments)
        if (a.name == argName)
            return &a;
    return nullptr;
}

// The location must match one of the declared location names exactly, e.g. "FIELD".
bool Schema::Directive::allowedAt(QStringView location) const {
    return std::any_of(locations.begin(), locations.end(), [&](const QString& l) { return l == location; });
}

// The index stores positions rather than pointers, so growing types_ during building never leaves
// stale entries. The returned pointer stays valid only while types_ is not changed.
const Schema::Type* Schema::type(const QString& name) const {
    const auto it = typeIndex_.constFind(name);
    return it == typeIndex_.constEnd() ? nullptr : &types_[size_t(it.value())];
}

const Schema::Type* Schema::rootType(OperationType operation) const {
    const QString& name = roots_[int(operation)];
    // An empty slot means the schema has no root for that operation, and the result is nullptr.
    return name.isEmpty() ? nullptr : type(name);
}

const Schema::Directive* Schema::directive(const QString& name) const {
    const auto it = directiveIndex_.constFind(name);
    return it == directiveIndex_.constEnd() ? nullptr : &directives_[size_t(it.value())];
}

// An unknown type name gives false here and in isOutputType.
bool Schema::isInputType(const TypeRef& ref) const {
    const Type* t = namedType(ref);
    return t && t->isInput();
}

bool Schema::isOutputType(const TypeRef& ref) const {
    const Type* t = namedType(ref);
    return t && t->isOutput();
}

const std::vector<QString>& Schema::possibleTypes(const Type& abstractType) const {
    // Returning a reference to a static empty vector lets callers hold the result for object types
    // and other types that have no entry.
    static const std::vector<QString> none;
    const auto it = possibleTypes_.constFind(abstractType.name);
    return it == possibleTypes_.constEnd() ? none : it.value();
}

bool Schema::isPossibleType(const Type& abstractType, QStringView objectType) const {
    const std::vector<QString>& possible = possibleTypes(abstractType);
    return std::any_of(possible.begin(), possible.end(), [&](const QString& n) { return n == objectType; });
}

// Holds when the names are equal, or when the condition names an abstract type that lists the
// object. For example, condition Node, an interface implemented by User, applies to "User".
bool Schema::fragmentApplies(const QString& typeCondition, const QString& objectType) const {
    if (typeCondition == objectType)
        return true;
    const Type* condition = type(typeCondition);
    return condition && condition->isAbstract() && isPossibleType(*condition, objectType);
}

bool Schema::typesOverlap(const Type& a, const Type& b) const {
    if (a.name == b.name)
        return true;
    if (a.isAbstract()) {
        if (b.isAbstract()) {
            const std::vector<QString>& pa = possibleTypes(a);
            return std::any_of(pa.begin(), pa.end(), [&](const QString& n) { return isPossibleType(b, n); });
        }
        return isPossibleType(a, b.name);
    }
    return b.isAbstract() && isPossibleType(b, a.name);
}

// Non-null wrappers are handled first, then lists, then named types. A non-null super needs a
// non-null sub, while a non-null sub may stand for a nullable super. So [Int!]! is a subtype of
// [Int], but [Int] is not a subtype of [Int]!, and list depth must match.
bool Schema::isSubType(const TypeRef& sub, const TypeRef& super) const {
    if (super.isNonNull())
        return sub.isNonNull() && isSubType(sub.ofType(), super.ofType());
    if (sub.isNonNull())
        return isSubType(sub.ofType(), super);
    if (super.isList())
        return sub.isList() && isSubType(sub.ofType(), super.ofType());
    if (sub.isList())
        return false;
    if (sub.name == super.name)
        return true;
    const Type* superType = type(super.name);
    const Type* subType = type(sub.name);
    if (!superType || !subType || !superType->isAbstract())
        return false;
    if (superType->kind == TypeKind::Union)
        return isPossibleType(*superType, sub.name);
    // An interface is satisfied by the objects and interfaces that implement it.
    return std::find(subType->interfaces.begin(), subType->interfaces.end(), super.name) != subType->interfaces.end();
}

// Builds a schema from a type-system document and checks it.
class SchemaBuilder {
public:
    // The order of passes matters. Built-ins come first so that definitions may restate a standard
    // scalar. Extensions come after all definitions, so an extension may appear before its type in
    // the document. Directive arguments are checked once every type exists. checkInterfaces needs
    // the field index from indexAndCheckTypes, and checkDefaults runs last. Errors are always
    // returned.
    SchemaResult build(const TypeSystemDocument& document) {
        schema_ = std::make_shared<Schema>();
        addBuiltins();
        addTypes(document);
        addExtensions(document);
        addDirectives(document);
        setRoots(document);
        indexAndCheckTypes();
        computePossibleTypes();
        checkInterfaces();
        checkDefaults();
        SchemaResult result;
        if (errors_.empty())
            result.schema = std::move(schema_);
        result.errors = std::move(errors_);
        return result;
    }

private:
    // A location is attached only when valid, so document-wide errors such as a missing query root
    // carry none.
    void error(const SourceLocation& at, const QString& message) {
        Error e{message, {}};
        if (at.valid())
            e.locations.push_back(at);
        errors_.push_back(std::move(e));
    }

    static InputValue inputValue(const InputValueDefinition& d) {
        return InputValue{d.name, d.description, d.type, d.defaultValue, d.location};
    }

    static Schema::Field field(const FieldDefinition& d) {
        Schema::Field f{d.name, d.description, d.type, {}, d.location};
        for (const InputValueDefinition& a : d.arguments)
            f.arguments.push_back(inputValue(a));
        return f;
    }

    void addType(Schema::Type type) {
        // The position is recorded before push_back, so it equals the new element's index. This
        // does not check for duplicates; callers do that.
        schema_->typeIndex_.insert(type.name, qsizetype(schema_->types_.size()));
        schema_->types_.push_back(std::move(type));
    }

    // The five standard scalars are marked builtin. That lets addTypes ignore a user redeclaration
    // of them and lets addExtensions refuse to extend them.
    void addBuiltins() {
        for (const char* name : {"Int", "Float", "String", "Boolean", "ID"}) {
            Schema::Type t;
            t.kind = TypeKind::Scalar;
            t.name = QString::fromLatin1(name);
            t.builtin = true;
            addType(std::move(t));
        }
        auto boolArg = [](const char* description) {
            return InputValue{QStringLiteral("if"), QString::fromLatin1(description), TypeRef{QStringLiteral("Boolean"), "N", {}},
                              std::nullopt, {}};
        };
        const std::vector<QString> executable{QStringLiteral("FIELD"), QStringLiteral("FRAGMENT_SPREAD"),
                                              QStringLiteral("INLINE_FRAGMENT")};
        // Standard directives are built with the last flag true, while user directives get false
        // at their definition. A user directive reusing one of these names is reported as a
        // duplicate.
        addDirective(Schema::Directive{QStringLiteral("include"), {boolArg("Included when true.")}, executable, false, true});
        addDirective(Schema::Directive{QStringLiteral("skip"), {boolArg("Skipped when true.")}, executable, false, true});
        // The default value of `reason` on @deprecated, which checkDefaults later checks like any
        // other default.
        Value reason;
        reason.kind = Value::Kind::String;
        reason.text = QStringLiteral("No longer supported");
        addDirective(Schema::Directive{
            QStringLiteral("deprecated"),
            {InputValue{QStringLiteral("reason"), {}, TypeRef{QStringLiteral("String"), {}, {}}, reason, {}}},
            {QStringLiteral("FIELD_DEFINITION"), QStringLiteral("ARGUMENT_DEFINITION"), QStringLiteral("INPUT_FIELD_DEFINITION"),
             QStringLiteral("ENUM_VALUE")},
            false, true});
        addDirective(Schema::Directive{
            QStringLiteral("specifiedBy"),
            {InputValue{QStringLiteral("url"), {}, TypeRef{QStringLiteral("String"), "N", {}}, std::nullopt, {}}},
            {QStringLiteral("SCALAR")}, false, true});
    }

    void addDirective(Schema::Directive directive) {
        schema_->directiveIndex_.insert(directive.name, qsizetype(schema_->directives_.size()));
        schema_->directives_.push_back(std::move(directive));
    }

    // Appends without removing duplicates, so an extension that repeats a field or value leaves
    // both copies. indexAndCheckTypes then reports them. Enum values keep only their names.
    void mergeInto(Schema::Type& type, const TypeDefinition& d) {
        for (const QString& i : d.interfaces)
            type.interfaces.push_back(i);
        for (const FieldDefinition& f : d.fields)
            type.fields.push_back(field(f));
        for (const InputValueDefinition& f : d.inputFields)
            type.inputFields.push_back(inputValue(f));
        for (const QString& m : d.members)
            type.members.push_back(m);
        for (const EnumValueDefinition& v : d.enumValues)
            type.enumValues.push_back(v.name);
    }

    void addTypes(const TypeSystemDocument& document) {
        for (const TypeDefinition& d : document.types) {
            if (d.extension)
                continue;
            if (d.name.startsWith(u"__")) {
                error(d.location, QStringLiteral("Name \"%1\" must not begin with \"__\", which is reserved by GraphQL introspection.").arg(d.name));
                continue;
            }
            // The first definition of a name wins. Restating a standard scalar as a scalar is
            // silently accepted. Any other clash, including a non-scalar with a standard scalar's
            // name, is an error.
            if (const Schema::Type* existing = schema_->type(d.name)) {
                if (existing->builtin && d.kind == TypeKind::Scalar)
                    continue;  // redeclaring a standard scalar changes nothing
                error(d.location, QStringLiteral("There can be only one type named \"%1\".").arg(d.name));
                continue;
            }
            Schema::Type type;
            type.kind = d.kind;
            type.name = d.name;
            type.description = d.description;
            type.location = d.location;
            mergeInto(type, d);
            addType(std::move(type));
        }
    }

    void addExtensions(const TypeSystemDocument& document) {
        for (const TypeDefinition& d : document.types) {
            if (!d.extension)
                continue;
            const auto it = schema_->typeIndex_.constFind(d.name);
            if (it == schema_->typeIndex_.constEnd()) {
                error(d.location, QStringLiteral("Cannot extend type \"%1\" because it is not defined.").arg(d.name));
                continue;
            }
            Schema::Type& type = schema_->types_[size_t(it.value())];
            // An extension must have the same kind as the type it extends, and standard scalars
            // cannot be extended.
            if (type.kind != d.kind || type.builtin) {
                error(d.location, QStringLiteral("Cannot extend non-%1 type \"%2\".").arg(typeKindName(d.kind), d.name));
                continue;
            }
            mergeInto(type, d);
        }
    }

    void addDirectives(const TypeSystemDocument& document) {
        for (const DirectiveDefinition& d : document.directives) {
            // Duplicates are also found against the standard directives added by addBuiltins.
            if (schema_->directive(d.name)) {
                error(d.location, QStringLiteral("There can be only one directive named \"@%1\".").arg(d.name));
                continue;
            }
            Schema::Directive directive{d.name, {}, d.locations, d.repeatable, false};
            for (const InputValueDefinition& a : d.arguments)
                directive.arguments.push_back(inputValue(a));
            // Runs after all types are added, so argument types that name any defined type
            // resolve.
            checkArguments(directive.arguments, QStringLiteral("@") + d.name);
            addDirective(std::move(directive));
        }
    }

    void setRoots(const TypeSystemDocument& document) {
        bool defined = false;
        for (const SchemaDefinition& s : document.schemas) {
            // Only one full schema definition is allowed, while schema extensions may add further
            // roots. Each operation slot can still be filled only once across all of them.
            if (!s.extension) {
                if (defined)
                    error(s.location, QStringLiteral("Must provide only one schema definition."));
                defined = true;
            }
            for (const RootOperationTypeDefinition& root : s.roots) {
                QString& slot = schema_->roots_[int(root.operation)];
                if (!slot.isEmpty()) {
                    error(root.location, QStringLiteral("There can be only one %1 type in schema.").arg(operationTypeName(root.operation)));
                    continue;
                }
                const Schema::Type* t = schema_->type(root.type);
                if (!t)
                    error(root.location, QStringLiteral("Unknown type \"%1\".").arg(root.type));
                else if (t->kind != TypeKind::Object)
                    error(root.location, QStringLiteral("%1 root type must be Object type, it cannot be %2.")
                                             .arg(operationTypeName(root.operation), root.type));
                // The name is stored even after an unknown-type or non-object error. That only
                // matters for reporting, since any error keeps the schema from being returned.
                slot = root.type;
            }
        }
        // Conventional root names are used only when the document has no schema definition or
        // extension at all. An object type named Query, Mutation or Subscription fills the
        // matching slot.
        if (!defined && document.schemas.empty()) {
            const char* names[] = {"Query", "Mutation", "Subscription"};
            for (int i = 0; i < 3; ++i) {
                const Schema::Type* t = schema_->type(QString::fromLatin1(names[i]));
                if (t && t->kind == TypeKind::Object)
                    schema_->roots_[i] = t->name;
            }
        }
        // A query root is required whichever way roots were set.
        if (schema_->roots_[int(OperationType::Query)].isEmpty())
            error({}, QStringLiteral("Query root type must be provided."));
    }

    // Reserved names, duplicates, and type references of arguments.
    void checkArguments(const std::vector<InputValue>& arguments, const QString& owner) {
        QSet<QString> seen;
        for (const InputValue& a : arguments) {
            if (seen.contains(a.name))
                error(a.location, QStringLiteral("Argument \"%1(%2:)\" can only be defined once.").arg(owner, a.name));
            seen.insert(a.name);
            checkReserved(a.name, a.location);
            checkInputRef(a.type, QStringLiteral("%1(%2:)").arg(owner, a.name));
        }
    }

    void checkReserved(const QString& name, const SourceLocation& at) {
        if (name.startsWith(u"__"))
            error(at, QStringLiteral("Name \"%1\" must not begin with \"__\", which is reserved by GraphQL introspection.").arg(name));
    }

    void checkInputRef(const TypeRef& ref, const QString& what) {
        // Only the named type of the reference is looked up, so [Foo!] is checked as Foo. The
        // message still shows the full reference.
        const Schema::Type* t = schema_->type(ref.name);
        if (!t)
            error(ref.location, QStringLiteral("Unknown type \"%1\".").arg(ref.name));
        else if (!t->isInput())
            error(ref.location, QStringLiteral("The type of %1 must be Input Type but got: %2.").arg(what, ref.toString()));
    }

    // Besides checking each type, this pass fills fieldIndex_ and enumValueSet_, which later
    // lookups and checkInterfaces use.
    void indexAndCheckTypes() {
        for (Schema::Type& type : schema_->types_) {
            if (type.builtin)
                continue;
            switch (type.kind) {
            case TypeKind::Object:
            case TypeKind::Interface: {
                if (type.fields.empty())
                    error(type.location, QStringLiteral("Type %1 must define one or more fields.").arg(type.name));
                for (qsizetype i = 0; i < qsizetype(type.fields.size()); ++i) {
                    const Schema::Field& f = type.fields[size_t(i)];
                    // A repeated field is reported and skipped entirely. The index keeps the first
                    // one and the repeat gets no further checks.
                    if (type.fieldIndex_.contains(f.name)) {
                        error(f.location, QStringLiteral("Field \"%1.%2\" can only be defined once.").arg(type.name, f.name));
                        continue;
                    }
                    type.fieldIndex_.insert(f.name, i);
                    checkReserved(f.name, f.location);
                    const Schema::Type* t = schema_->type(f.type.name);
                    if (!t)
                        error(f.type.location, QStringLiteral("Unknown type \"%1\".").arg(f.type.name));
                    else if (!t->isOutput())
                        error(f.type.location, QStringLiteral("The type of %1.%2 must be Output Type but got: %3.")
                                                   .arg(type.name, f.name, f.type.toString()));
                    checkArguments(f.arguments, type.name + u'.' + f.name);
                }
                QSet<QString> seen;
                for (const QString& i : type.interfaces) {
                    const Schema::Type* t = schema_->type(i);
                    // Each listed interface gets at most one error, checked in order: repeat,
                    // unknown, not an interface, then itself.
                    if (seen.contains(i))
                        error(type.location, QStringLiteral("Type %1 can only implement %2 once.").arg(type.name, i));
                    else if (!t)
                        error(type.location, QStringLiteral("Unknown type \"%1\".").arg(i));
                    else if (t->kind != TypeKind::Interface)
                        error(type.location, QStringLiteral("Type %1 must only implement Interface types, it cannot implement %2.").arg(type.name, i));
                    else if (i == type.name)
                        error(type.location, QStringLiteral("Type %1 cannot implement itself.").arg(type.name));
                    seen.insert(i);
                }
                break;
            }
            case TypeKind::InputObject: {
                if (type.inputFields.empty())
                    error(type.location, QStringLiteral("Input Object type %1 must define one or more fields.").arg(type.name));
                QSet<QString> seen;
                for (const InputValue& f : type.inputFields) {
                    if (seen.contains(f.name))
                        error(f.location, QStringLiteral("Field \"%1.%2\" can only be defined once.").arg(type.name, f.name));
                    seen.insert(f.name);
                    checkReserved(f.name, f.location);
                    checkInputRef(f.type, type.name + u'.' + f.name);
                }
                break;
            }
            case TypeKind::Union: {
                if (type.members.empty())
                    error(type.location, QStringLiteral("Union type %1 must define one or more member types.").arg(type.name));
                QSet<QString> seen;
                for (const QString& m : type.members) {
                    const Schema::Type* t = schema_->type(m);
                    if (seen.contains(m))
                        error(type.location, QStringLiteral("Union type %1 can only include type %2 once.").arg(type.name, m));
                    else if (!t)
                        error(type.location, QStringLiteral("Unknown type \"%1\".").arg(m));
                    else if (t->kind != TypeKind::Object)
                        error(type.location, QStringLiteral("Union type %1 can only include Object types, it cannot include %2.").arg(type.name, m));
                    seen.insert(m);
                }
                break;
            }
            case TypeKind::Enum: {
                if (type.enumValues.empty())
                    error(type.location, QStringLiteral("Enum type %1 must define one or more values.").arg(type.name));
                for (const QString& v : type.enumValues) {
                    // Enum values keep no locations, so duplicate and reserved-name errors point
                    // at the type.
                    if (type.enumValueSet_.contains(v))
                        error(type.location, QStringLiteral("Enum value \"%1.%2\" can only be defined once.").arg(type.name, v));
                    type.enumValueSet_.insert(v);
                    checkReserved(v, type.location);
                }
                break;
            }
            case TypeKind::Scalar:
                break;
            }
        }
    }

    // An interface's list holds the objects that name it directly, not the interfaces that
    // implement it. A union's list is a copy of its members.
    void computePossibleTypes() {
        for (const Schema::Type& type : schema_->types_) {
            if (type.kind == TypeKind::Object)
                for (const QString& i : type.interfaces)
                    schema_->possibleTypes_[i].push_back(type.name);
            if (type.kind == TypeKind::Union)
                schema_->possibleTypes_[type.name] = type.members;
        }
    }

    // An implementation has every field of its interfaces with a compatible type and arguments,
    // and names the interfaces those interfaces implement.
    void checkInterfaces() {
        for (const Schema::Type& type : schema_->types_) {
            if (type.kind != TypeKind::Object && type.kind != TypeKind::Interface)
                continue;
            for (const QString& interfaceName : type.interfaces) {
                const Schema::Type* iface = schema_->type(interfaceName);
                // Unknown, non-interface and self references are skipped here because
                // indexAndCheckTypes has already reported them.
                if (!iface || iface->kind != TypeKind::Interface || iface == &type)
                    continue;
                for (const QString& transitive : iface->interfaces)
                    if (std::find(type.interfaces.begin(), type.interfaces.end(), transitive) == type.interfaces.end())
                        error(type.location, QStringLiteral("Type %1 must implement %2 because it is implemented by %3.")
                                                 .arg(type.name, transitive, iface->name));
                for (const Schema::Field& expected : iface->fields) {
                    const Schema::Field* actual = type.field(expected.name);
                    if (!actual) {
                        error(type.location, QStringLiteral("Interface field %1.%2 expected but %3 does not provide it.")
                                                 .arg(iface->name, expected.name, type.name));
                        continue;
                    }
                    // Field types may be narrower than the interface field. `node: Node` is met by
                    // `node: User!` when User implements Node, through isSubType.
                    if (!schema_->isSubType(actual->type, expected.type))
                        error(actual->location, QStringLiteral("Interface field %1.%2 expects type %3 but %4.%2 is type %5.")
                                                    .arg(iface->name, expected.name, expected.type.toString(), type.name,
                                                         actual->type.toString()));
                    for (const InputValue& arg : expected.arguments) {
                        const InputValue* actualArg = actual->argument(arg.name);
                        // Interface arguments must be present on the implementing field with
                        // exactly the same type, not just a compatible one.
                        if (!actualArg || !(actualArg->type == arg.type))
                            error(actual->location, QStringLiteral("Interface field argument %1.%2(%3:) expected but %4.%2 does not provide it with type %5.")
                                                        .arg(iface->name, expected.name, arg.name, type.name, arg.type.toString()));
                    }
                    // Extra arguments on the implementing field are allowed only if they are
                    // nullable or have a default.
                    for (const InputValue& arg : actual->arguments)
                        if (!expected.argument(arg.name) && arg.type.isNonNull() && !arg.defaultValue)
                            error(arg.location, QStringLiteral("Object field %1.%2 includes required argument %3 that is missing from the Interface field %4.%2.")
                                                    .arg(type.name, expected.name, arg.name, iface->name));
                }
            }
        }
    }

    void checkDefault(const InputValue& value) {
        // Defaults of arguments whose type is not an input type are skipped, since that type error
        // was already reported. checkLiteral appends any problems to errors_.
        if (value.defaultValue && schema_->isInputType(value.type))
            checkLiteral(*schema_, *value.defaultValue, value.type, errors_);
    }

    void checkDefaults() {
        // Because of this early return, a schema with any earlier error reports no default-value
        // errors.
        if (!errors_.empty())
            return;  // defaults are only meaningful against a consistent set of types
        for (const Schema::Type& type : schema_->types_) {
            for (const Schema::Field& f : type.fields)
                for (const InputValue& a : f.arguments)
                    checkDefault(a);
            for (const InputValue& f : type.inputFields)
                checkDefault(f);
        }
        for (const Schema::Directive& d : schema_->directives_)
            for (const InputValue& a : d.arguments)
                checkDefault(a);
    }

    // A fresh schema is created for each build and is moved into the result only when no error was
    // reported.
    std::shared_ptr<Schema> schema_;
    std::vector<Error> errors_;
};

SchemaResult Schema::fromDocument(const TypeSystemDocument& document) { return SchemaBuilder().build(document); }

SchemaResult Schema::fromSdl(QStringView sdl, const ParseLimits& limits) {
    ParseResult<TypeSystemDocument> parsed = parseTypeSystem(sdl, limits);
    // A parse failure yields a null schema with the single parse error, and no schema checks run.
    if (!parsed.ok())
        return SchemaResult{nullptr, {parsed.error}};
    return fromDocument(*parsed.value);
}

} // namespace vl::gql
