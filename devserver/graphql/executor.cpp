/*
 * Executes one operation against the schema and produces the response object, with "data" and any
 * "errors". Fields run in collected order, each resolved through the registry, through the parent
 * object's property, or as an UNAVAILABLE failure at the root. Each value is then completed level
 * by level against its type wrappers: lists item by item, abstract types through a concrete object
 * type, leaves through serialisation. A failure records an error at the current path and returns
 * false up the call chain until a nullable position turns it into null. Path, errors and the
 * sub-selection cache live in one Executor per call.
 */
#include "devserver/graphql/executor.h"

#include "common/graphql/collect_fields.h"
#include "devserver/graphql/input_coercion.h"

#include <QJsonArray>
#include <cmath>
#include <exception>
#include <map>

namespace vl::gql {

namespace {

// A type reference with its outer `level` wrappers taken off, without copying it.
struct TypeAt {
    const TypeRef* ref;
    // Wrappers are read outermost first. For wrappers N, L, N, level 0 is non-null, 1 a list, 2
    // non-null items and 3 the named type.
    qsizetype level = 0;

    bool isNonNull() const { return level < ref->wrappers.size() && ref->wrappers[level] == 'N'; }
    bool isList() const { return level < ref->wrappers.size() && ref->wrappers[level] == 'L'; }
    TypeAt ofType() const { return TypeAt{ref, level + 1}; }
    const QString& name() const { return ref->name; }
};

// Per-execution state shared by all methods: the current response path, the collected errors and
// the cache of sub-selections.
class Executor {
public:
    // Fragments are indexed once from the whole document. Type-condition checks for fragments are
    // delegated to the schema's fragmentApplies.
    explicit Executor(const ExecutionInput& input)
        : in_(input), fragments_(fragmentMap(input.document)),
          applies_([&schema = input.schema](const QString& condition, const QString& objectType) {
              return schema.fragmentApplies(condition, objectType);
          }) {}

    QJsonObject run() {
        QJsonObject response;
        // The root type follows the operation kind. Without one, the response has data null and a
        // single error with no path.
        const Schema::Type* root = in_.schema.rootType(in_.operation.type);
        QJsonValue data = QJsonValue::Null;
        if (root) {
            QJsonObject object;
            const std::vector<FieldGroup> groups =
                collectFields(in_.operation.selectionSet, fragments_, in_.variables, root->name, applies_);
            // data stays null when a non-null root field failed, because that failure spread to
            // the root object.
            if (executeFields(*root, in_.rootValue, groups, true, object))
                data = object;
        } else {
            addError(QStringLiteral("The schema has no %1 type.").arg(operationTypeName(in_.operation.type)),
                     in_.operation.location, QString::fromUtf16(kCodeInternal));
        }
        response.insert(QStringLiteral("data"), data);
        // The errors key is left out entirely when nothing was recorded.
        if (!errors_.isEmpty())
            response.insert(QStringLiteral("errors"), errors_);
        return response;
    }

private:
    // False when a non-null field failed, which nulls the whole object.
    bool executeFields(const Schema::Type& type, const QJsonValue& value, const std::vector<FieldGroup>& groups, bool root,
                       QJsonObject& out) {
        bool ok = true;
        for (const FieldGroup& group : groups) {
            QJsonValue fieldValue;
            // The response key, which is the alias when there is one, stays on the path while the
            // field runs, so errors recorded inside point at it.
            path_.push_back(group.responseKey);
            if (!executeField(type, value, group, root, fieldValue))
                ok = false;
            path_.pop_back();
            // ok never turns back to true, so after a failure nothing more is inserted; the caller
            // discards this object anyway.
            if (ok)
                out.insert(group.responseKey, fieldValue);
            // Later fields still run after a failure: their errors belong in the response too.
        }
        return ok;
    }

    bool executeField(const Schema::Type& type, const QJsonValue& parent, const FieldGroup& group, bool root, QJsonValue& out) {
        const Selection& field = group.first();
        // __typename is answered with the current object type, without any resolver or field
        // lookup.
        if (field.name == u"__typename") {
            out = type.name;
            return true;
        }
        const Schema::Field* definition = type.field(field.name);
        // An unknown field records an error but yields null without spreading, whatever its
        // surroundings.
        if (!definition) {
            addError(QStringLiteral("Cannot query field \"%1\" on type \"%2\".").arg(field.name, type.name), field.location,
                     QString::fromUtf16(kCodeInternal));
            out = QJsonValue::Null;
            return true;
        }
        QJsonObject args;
        QString argumentError;
        // Arguments are coerced using the variables and the registry's scalar coercions. On
        // failure the error gets BAD_USER_INPUT and no resolver runs.
        if (!coerceArguments(in_.schema, definition->arguments, field.arguments, in_.variables, &in_.registry, args,
                             argumentError)) {
            addError(argumentError, field.location, QString::fromUtf16(kCodeBadUserInput));
            return nullResult(definition->type, out);
        }

        const ResolveContext context{parent, args, type.name, field, definition, in_.request,
                                     in_.operation.name, in_.variables, path_};
        // Order of resolution: a registered resolver, else an UNAVAILABLE failure for root fields,
        // else the parent object's property.
        const Resolver* resolver = in_.registry.resolver(type.name, field.name);
        ResolverResult result;
        if (resolver) {
            // Every exception becomes the same INTERNAL message, so the exception text never
            // reaches the response.
            try {
                result = (*resolver)(context);
            } catch (const std::exception&) {
                result = ResolverResult::fail(QString::fromUtf16(kCodeInternal), QStringLiteral("Internal server error"));
            } catch (...) {
                result = ResolverResult::fail(QString::fromUtf16(kCodeInternal), QStringLiteral("Internal server error"));
            }
        } else if (root) {
            // An unnamed operation is reported as (anonymous) in both the message and the
            // extensions.
            const QString operation = in_.operation.name.isEmpty() ? QStringLiteral("(anonymous)") : in_.operation.name;
            QJsonObject extensions{{QStringLiteral("operation"), operation}, {QStringLiteral("field"), field.name}};
            result = ResolverResult::fail(QString::fromUtf16(kCodeUnavailable),
                                          QStringLiteral("\"%1\" is not available on this server (operation %2).")
                                              .arg(field.name, operation),
                                          {}, extensions);
        } else {
            // The default reads the schema field name from the parent, not the alias. A parent
            // that is not an object gives null.
            result = parent.isObject() ? parent.toObject().value(field.name) : QJsonValue(QJsonValue::Null);
            // A missing property becomes a default-constructed result instead of an undefined
            // value.
            if (result.value().isUndefined())
                result = ResolverResult();
        }
        if (result.failed()) {
            // Resolver failures keep their own code, reason and extensions through addFieldError.
            addFieldError(result.error(), field.location);
            return nullResult(definition->type, out);
        }
        return complete(TypeAt{&definition->type}, type, group, context, result.value(), out);
    }

    // A field that failed: null when it may be, else the failure spreads to the parent.
    static bool nullResult(const TypeRef& type, QJsonValue& out) {
        out = QJsonValue::Null;
        return !type.isNonNull();
    }

    // False when this position failed and the null must spread to the parent.
    bool complete(TypeAt type, const Schema::Type& parentType, const FieldGroup& group, const ResolveContext& context,
                  const QJsonValue& value, QJsonValue& out) {
        // The inner type is completed first. If the inner level failed, false passes up without a
        // second error. An inner null adds the non-null error here.
        if (type.isNonNull()) {
            if (!completeNullable(type.ofType(), parentType, group, context, value, out))
                return false;
            if (out.isNull()) {
                addError(QStringLiteral("Cannot return null for non-nullable field %1.%2.").arg(parentType.name, group.first().name),
                         group.first().location, QString::fromUtf16(kCodeInternal));
                return false;
            }
            return true;
        }
        // A nullable position absorbs any failure below it: the value becomes null and returning
        // true stops the spread.
        if (!completeNullable(type, parentType, group, context, value, out))
            out = QJsonValue::Null;
        return true;
    }

    bool completeNullable(TypeAt type, const Schema::Type& parentType, const FieldGroup& group,
                          const ResolveContext& context, const QJsonValue& value, QJsonValue& out) {
        // JSON null and an absent value both complete to null before the type is examined.
        if (value.isNull() || value.isUndefined()) {
            out = QJsonValue::Null;
            return true;
        }
        const Selection& field = group.first();
        if (type.isList()) {
            if (!value.isArray())
                return fieldFailure(QStringLiteral("Expected a list for field \"%1.%2\".").arg(parentType.name, field.name), field);
            const QJsonArray items = value.toArray();
            const TypeAt itemType = type.ofType();
            QJsonArray list;
            bool ok = true;
            for (qsizetype i = 0; i < items.size(); ++i) {
                QJsonValue item;
                // Each item pushes its index onto the path, so an item error reads like
                // ["sessions", 1, "id"].
                path_.push_back(QJsonValue(qint64(i)));
                // Items after a failed one are still completed so their errors are recorded, but
                // they are not appended and the whole list fails.
                if (!complete(itemType, parentType, group, context, items.at(i), item))
                    ok = false;
                path_.pop_back();
                if (ok)
                    list.append(item);
            }
            if (!ok)
                return false;
            out = list;
            return true;
        }
        const Schema::Type* named = in_.schema.type(type.name());
        if (!named)
            return fieldFailure(QStringLiteral("Unknown type \"%1\".").arg(type.name()), field);
        // Leaves are serialised and objects complete their sub-selections. Abstract types first
        // resolve a concrete object type. An input object type is refused as an output.
        switch (named->kind) {
        case TypeKind::Scalar:
        case TypeKind::Enum: return serialize(*named, parentType, field, value, out);
        case TypeKind::Object: return completeObject(*named, group, value, out);
        case TypeKind::Interface:
        case TypeKind::Union: {
            const Schema::Type* concrete = resolveType(*named, parentType, field, context, value);
            return concrete && completeObject(*concrete, group, value, out);
        }
        case TypeKind::InputObject: break;
        }
        return fieldFailure(QStringLiteral("\"%1\" is not an output type.").arg(named->name), field);
    }

    bool completeObject(const Schema::Type& type, const FieldGroup& group, const QJsonValue& value, QJsonValue& out) {
        // The reference stays valid while executeFields runs, because std::map never moves its
        // values when nested completion inserts new entries.
        const std::vector<FieldGroup>& groups = subfields(type, group);
        QJsonObject object;
        if (!executeFields(type, value, groups, false, object))
            return false;
        out = object;
        return true;
    }

    // Sub-selections are the same for every object of one type under one set of field nodes (the
    // items of a list, say), so they are collected once per execution.
    const std::vector<FieldGroup>& subfields(const Schema::Type& type, const FieldGroup& group) {
        // The key is this group's field nodes plus the object type, so the same selections under
        // another concrete type get their own entry.
        auto key = std::make_pair(group.fields, &type);
        auto it = subfields_.find(key);
        if (it == subfields_.end())
            it = subfields_.emplace(std::move(key), collectSubfields(group.fields, fragments_, in_.variables, type.name, applies_)).first;
        return it->second;
    }

    const Schema::Type* resolveType(const Schema::Type& abstractType, const Schema::Type& parentType, const Selection& field,
                                    const ResolveContext& context, const QJsonValue& value) {
        QString name;
        // A type resolver registered for the abstract type is tried first. An empty answer falls
        // back to the value's own __typename.
        if (const TypeResolver* resolver = in_.registry.typeResolver(abstractType.name))
            name = (*resolver)(value, context);
        if (name.isEmpty() && value.isObject())
            name = value.toObject().value(QStringLiteral("__typename")).toString();
        const Schema::Type* concrete = name.isEmpty() ? nullptr : in_.schema.type(name);
        // The name must be an object type in the schema that is a possible type of the abstract
        // type. Otherwise the field fails and the caller gets nullptr.
        if (!concrete || concrete->kind != TypeKind::Object || !in_.schema.isPossibleType(abstractType, name)) {
            fieldFailure(QStringLiteral("Abstract type \"%1\" did not resolve to one of its object types for field \"%2.%3\".")
                             .arg(abstractType.name, parentType.name, field.name),
                         field);
            return nullptr;
        }
        return concrete;
    }

    bool serialize(const Schema::Type& type, const Schema::Type& parentType, const Selection& field, const QJsonValue& value,
                   QJsonValue& out) {
        auto refuse = [&]() {
            return fieldFailure(QStringLiteral("%1 cannot represent the value of field \"%2.%3\".")
                                    .arg(type.name, parentType.name, field.name),
                                field);
        };
        if (type.kind == TypeKind::Enum) {
            // An enum value must be a string that names one of the enum's values.
            if (!value.isString() || !type.hasEnumValue(value.toString()))
                return refuse();
            out = value;
            return true;
        }
        // A custom scalar with no registered serialize function passes the value through
        // unchanged. A serialize function that returns nullopt refuses the value.
        if (!type.builtin) {
            const ScalarCoercion* coercion = in_.registry.scalar(type.name);
            if (!coercion || !coercion->serialize) {
                out = value;
                return true;
            }
            std::optional<QJsonValue> serialized = coercion->serialize(value);
            if (!serialized)
                return refuse();
            out = *serialized;
            return true;
        }
        const QString& name = type.name;
        // Int accepts only integral numbers in the 32-bit signed range: 3.0 becomes 3, while 3.5
        // and 2147483648 are refused.
        if (name == u"Int") {
            const double d = value.toDouble();
            if (!value.isDouble() || std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
                return refuse();
            out = QJsonValue(qint64(d));
        } else if (name == u"Float") {
            // Float refuses non-numbers and infinite or NaN values.
            if (!value.isDouble() || !std::isfinite(value.toDouble()))
                return refuse();
            out = value;
        } else if (name == u"String") {
            if (!value.isString())
                return refuse();
            out = value;
        } else if (name == u"Boolean") {
            if (!value.isBool())
                return refuse();
            out = value;
        } else {  // ID
            const double d = value.toDouble();
            if (value.isString())
                out = value;
            else if (value.isDouble() && std::floor(d) == d && std::abs(d) <= 9007199254740991.0)
                out = QString::number(qint64(d));
            else
                return refuse();
        }
        return true;
    }

    // Returns false so that callers can return its result directly as a failed completion.
    bool fieldFailure(const QString& message, const Selection& field) {
        addError(message, field.location, QString::fromUtf16(kCodeInternal));
        return false;
    }

    void addFieldError(const FieldError& error, const SourceLocation& at) {
        QJsonObject extensions = error.extensions;
        // The code is written after the resolver's extensions are copied, so a "code" key the
        // resolver set is overwritten. An empty code becomes INTERNAL.
        extensions.insert(QStringLiteral("code"), error.code.isEmpty() ? QString::fromUtf16(kCodeInternal) : error.code);
        if (!error.reason.isEmpty())
            extensions.insert(QStringLiteral("reason"), error.reason);
        addError(error.message, at, extensions);
    }

    void addError(const QString& message, const SourceLocation& at, const QString& code) {
        addError(message, at, QJsonObject{{QStringLiteral("code"), code}});
    }

    void addError(const QString& message, const SourceLocation& at, const QJsonObject& extensions) {
        QJsonObject error{{QStringLiteral("message"), message}};
        // locations is left out for an invalid source location, and path for errors outside any
        // field.
        if (at.valid())
            error.insert(QStringLiteral("locations"),
                         QJsonArray{QJsonObject{{QStringLiteral("line"), at.line}, {QStringLiteral("column"), at.column}}});
        if (!path_.empty()) {
            QJsonArray path;
            for (const QJsonValue& element : path_)
                path.append(element);
            error.insert(QStringLiteral("path"), path);
        }
        error.insert(QStringLiteral("extensions"), extensions);
        errors_.append(error);
    }

    const ExecutionInput& in_;
    FragmentMap fragments_;
    TypeConditionMatcher applies_;
    // Stack of response keys and list indices from the root down to the position being completed.
    std::vector<QJsonValue> path_;
    QJsonArray errors_;
    std::map<std::pair<std::vector<const Selection*>, const Schema::Type*>, std::vector<FieldGroup>> subfields_;
};

} // namespace

// A fresh Executor per call, so errors, path and cache never carry over between operations.
QJsonObject execute(const ExecutionInput& input) { return Executor(input).run(); }

} // namespace vl::gql
