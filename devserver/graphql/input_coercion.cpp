/*
 * Coerces GraphQL input values into JSON for resolvers, along two paths. JsonCoercer handles
 * variable values that arrive as JSON. LiteralCoercer handles argument literals from the document,
 * which may refer to variables that are already coerced. Both apply the same rules for non-null,
 * wrapping a single value into a list, enums, input objects and built-in scalars, and both send
 * custom scalars through the registry's parse hook. Defaults are literals, so
 * JsonCoercer::defaultOf builds a LiteralCoercer with no variables, while LiteralCoercer goes back
 * to its own JsonCoercer for defaults and custom scalars.
 */
#include "devserver/graphql/input_coercion.h"

#include "common/graphql/value_check.h"
#include "common/graphql/value_json.h"
#include "devserver/graphql/resolver_registry.h"

#include <QJsonArray>
#include <cmath>

namespace vl::gql {

namespace {

// Accepts only JSON numbers that are finite, whole and within [min, max]. For example, 3.0 passes,
// but 3.5 and the string "3" do not.
bool isIntegral(const QJsonValue& value, double min, double max) {
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && std::floor(d) == d && d >= min && d <= max;
}

// JSON values (variables, and literals already turned into JSON for custom scalars) to input types.
class JsonCoercer {
public:
    // scalars may be null; every custom scalar value then passes through unchanged.
    JsonCoercer(const Schema& schema, const ResolverRegistry* scalars) : schema_(schema), scalars_(scalars) {}

    // `where` names the position for messages ("input.device.platform").
    std::optional<QJsonValue> coerce(const QJsonValue& value, const TypeRef& type, const QString& where) {
        // Non-null is removed first: null or missing is refused, otherwise the inner type is
        // coerced. Past this point, any null becomes JSON null.
        if (type.isNonNull()) {
            if (value.isNull() || value.isUndefined())
                return fail(where, QStringLiteral("Expected non-nullable type \"%1\" not to be null.").arg(type.toString()));
            return coerce(value, type.ofType(), where);
        }
        if (value.isNull() || value.isUndefined())
            return QJsonValue(QJsonValue::Null);
        // A value that is not an array is coerced as one item and wrapped, so 5 for [Int] becomes
        // [5]. Array elements get an indexed path such as "ids[2]", and the first bad element
        // fails the whole list.
        if (type.isList()) {
            const TypeRef item = type.ofType();
            if (!value.isArray()) {
                std::optional<QJsonValue> single = coerce(value, item, where);
                if (!single)
                    return std::nullopt;
                return QJsonArray{*single};
            }
            QJsonArray out;
            const QJsonArray in = value.toArray();
            for (qsizetype i = 0; i < in.size(); ++i) {
                std::optional<QJsonValue> element = coerce(in.at(i), item, QStringLiteral("%1[%2]").arg(where).arg(i));
                if (!element)
                    return std::nullopt;
                out.append(*element);
            }
            return out;
        }
        const Schema::Type* named = schema_.namedType(type);
        // A type name the schema does not know is reported as an error.
        if (!named)
            return fail(where, QStringLiteral("Unknown type \"%1\".").arg(type.name));
        switch (named->kind) {
        case TypeKind::Scalar: return scalar(value, *named, where);
        case TypeKind::Enum:
            // The value must be a string that names one of the enum's values; it is returned
            // unchanged.
            if (!value.isString() || !named->hasEnumValue(value.toString()))
                return fail(where, QStringLiteral("Value does not exist in \"%1\" enum.").arg(named->name));
            return value;
        case TypeKind::InputObject: return inputObject(value, *named, where);
        // Output-only kinds such as object types are refused as input.
        default: return fail(where, QStringLiteral("\"%1\" is not an input type.").arg(named->name));
        }
    }

    const QString& error() const { return error_; }

    // Overwrites any earlier message and returns nullopt, so callers can return its result
    // directly. An empty path gives the bare message; otherwise the message reads: at "path":
    // message.
    std::optional<QJsonValue> fail(const QString& where, const QString& message) {
        error_ = where.isEmpty() ? message : QStringLiteral("at \"%1\": %2").arg(where, message);
        return std::nullopt;
    }

    // The default of an input value in JSON form (defaults are constant literals).
    std::optional<QJsonValue> defaultOf(const InputValue& definition, const QString& where);

    // LiteralCoercer also uses this. With no registry, no registered coercion or no parse
    // function, the value is accepted unchanged; otherwise parse decides, and nullopt becomes an
    // error naming the type.
    std::optional<QJsonValue> customScalar(const QJsonValue& value, const Schema::Type& type, const QString& where) {
        const ScalarCoercion* coercion = scalars_ ? scalars_->scalar(type.name) : nullptr;
        if (!coercion || !coercion->parse)
            return value;
        std::optional<QJsonValue> parsed = coercion->parse(value);
        if (!parsed)
            return fail(where, QStringLiteral("Expected a valid value of type \"%1\".").arg(type.name));
        return parsed;
    }

private:
    // Non-builtin scalars go to customScalar. Builtins are matched by name, and any builtin not
    // named Int, Float, String or Boolean falls through to the ID rules at the end.
    std::optional<QJsonValue> scalar(const QJsonValue& value, const Schema::Type& type, const QString& where) {
        if (!type.builtin)
            return customScalar(value, type, where);
        const QString& name = type.name;
        if (name == u"Int") {
            // The accepted range is 32-bit signed, so 2147483648 or 1.5 fails. The value is
            // rebuilt from qint64, so the JSON holds a whole number.
            if (!isIntegral(value, -2147483648.0, 2147483647.0))
                return fail(where, QStringLiteral("Int cannot represent a non 32-bit integer value."));
            return QJsonValue(qint64(value.toDouble()));
        }
        if (name == u"Float") {
            // Any finite number is accepted, whole numbers included, and it is returned unchanged.
            if (!value.isDouble() || !std::isfinite(value.toDouble()))
                return fail(where, QStringLiteral("Float cannot represent a non numeric value."));
            return value;
        }
        if (name == u"String") {
            if (!value.isString())
                return fail(where, QStringLiteral("String cannot represent a non string value."));
            return value;
        }
        if (name == u"Boolean") {
            if (!value.isBool())
                return fail(where, QStringLiteral("Boolean cannot represent a non boolean value."));
            return value;
        }
        // ID: a string, or an integer written as a number.
        if (value.isString())
            return value;
        // A whole number within ±9007199254740991 becomes its decimal string, so 42 becomes "42".
        // The result for ID is therefore always a string.
        if (isIntegral(value, -9007199254740991.0, 9007199254740991.0))
            return QJsonValue(QString::number(qint64(value.toDouble())));
        return fail(where, QStringLiteral("ID cannot represent a non-string and non-integer value."));
    }

    // Unknown keys are refused before any field is coerced. Fields are then walked in definition
    // order: a missing field takes its default, or fails when its type is non-null. A missing
    // nullable field with no default is left out of the result rather than set to null.
    std::optional<QJsonValue> inputObject(const QJsonValue& value, const Schema::Type& type, const QString& where) {
        if (!value.isObject())
            return fail(where, QStringLiteral("Expected type \"%1\" to be an object.").arg(type.name));
        const QJsonObject in = value.toObject();
        for (auto it = in.constBegin(); it != in.constEnd(); ++it)
            if (!type.inputField(it.key()))
                return fail(where, QStringLiteral("Field \"%1\" is not defined by type \"%2\".").arg(it.key(), type.name));
        QJsonObject out;
        for (const InputValue& field : type.inputFields) {
            // The path grows by dotted field names, for example "input.device".
            const QString at = where.isEmpty() ? field.name : where + u'.' + field.name;
            const auto it = in.constFind(field.name);
            if (it == in.constEnd()) {
                if (field.defaultValue) {
                    std::optional<QJsonValue> d = defaultOf(field, at);
                    if (!d)
                        return std::nullopt;
                    out.insert(field.name, *d);
                } else if (field.type.isNonNull()) {
                    // This message is placed at the object's path, not at the missing field's
                    // path.
                    return fail(where, QStringLiteral("Field \"%1\" of required type \"%2\" was not provided.")
                                           .arg(field.name, field.type.toString()));
                }
                continue;
            }
            std::optional<QJsonValue> coerced = coerce(it.value(), field.type, at);
            if (!coerced)
                return std::nullopt;
            out.insert(field.name, *coerced);
        }
        return out;
    }

    // Held by reference, so the schema must outlive the coercer.
    const Schema& schema_;
    const ResolverRegistry* scalars_;
    // Holds only the most recent failure, since each fail call overwrites it.
    QString error_;
};

// Literals (with variables) to input types. Validation has checked the literals' shapes; what is
// left is variables that were not provided and custom scalars.
class LiteralCoercer {
public:
    // variables_ is a reference to the already coerced variable values, so that object must
    // outlive the coercer. json_ shares the schema and registry for defaults and custom scalars.
    LiteralCoercer(const Schema& schema, const QJsonObject& variables, const ResolverRegistry* scalars)
        : schema_(schema), variables_(variables), json_(schema, scalars) {}

    // Absent means a variable that was not provided, which differs from an explicit null. It lets
    // callers apply the argument or field default instead.
    enum class Outcome { Value, Absent, Failed };

    Outcome coerce(const Value& value, const TypeRef& type, const QString& where, QJsonValue& out) {
        // A provided variable is taken as already coerced and is not checked again against this
        // type. Only an explicit null in a non-null position is refused.
        if (value.kind == Value::Kind::Variable) {
            const auto it = variables_.constFind(value.text);
            if (it == variables_.constEnd())
                return Outcome::Absent;
            if (type.isNonNull() && it.value().isNull())
                return fail(where, QStringLiteral("Expected non-nullable type \"%1\" not to be null.").arg(type.toString()));
            out = it.value();
            return Outcome::Value;
        }
        // A null literal for a non-null type fails; any other literal is coerced against the inner
        // type.
        if (type.isNonNull()) {
            if (value.kind == Value::Kind::Null)
                return fail(where, QStringLiteral("Expected non-nullable type \"%1\" not to be null.").arg(type.toString()));
            return coerce(value, type.ofType(), where, out);
        }
        if (value.kind == Value::Kind::Null) {
            out = QJsonValue::Null;
            return Outcome::Value;
        }
        // A lone item is wrapped, as in JsonCoercer. An absent variable in an item position
        // becomes null unless the item type is non-null, in which case it fails; for example, [$a]
        // with $a unset for [Int] gives [null].
        if (type.isList()) {
            const TypeRef item = type.ofType();
            QJsonArray list;
            if (value.kind != Value::Kind::List) {
                QJsonValue single;
                const Outcome o = coerce(value, item, where, single);
                if (o == Outcome::Failed)
                    return o;
                if (o == Outcome::Absent && item.isNonNull())
                    return fail(where, QStringLiteral("Expected non-nullable type \"%1\" not to be null.").arg(item.toString()));
                list.append(o == Outcome::Absent ? QJsonValue(QJsonValue::Null) : single);
            } else {
                for (size_t i = 0; i < value.items.size(); ++i) {
                    QJsonValue element;
                    const QString at = QStringLiteral("%1[%2]").arg(where).arg(i);
                    const Outcome o = coerce(value.items[i], item, at, element);
                    if (o == Outcome::Failed)
                        return o;
                    if (o == Outcome::Absent && item.isNonNull())
                        return fail(at, QStringLiteral("Expected non-nullable type \"%1\" not to be null.").arg(item.toString()));
                    list.append(o == Outcome::Absent ? QJsonValue(QJsonValue::Null) : element);
                }
            }
            out = list;
            return Outcome::Value;
        }
        const Schema::Type* named = schema_.namedType(type);
        if (!named)
            return fail(where, QStringLiteral("Unknown type \"%1\".").arg(type.name));
        switch (named->kind) {
        case TypeKind::Scalar: return scalar(value, *named, where, out);
        case TypeKind::Enum:
            // Only an enum literal naming a defined value passes, and it is stored as its name
            // string.
            if (value.kind != Value::Kind::Enum || !named->hasEnumValue(value.text))
                return fail(where, QStringLiteral("Value does not exist in \"%1\" enum.").arg(named->name));
            out = value.text;
            return Outcome::Value;
        case TypeKind::InputObject: return inputObject(value, *named, where, out);
        default: return fail(where, QStringLiteral("\"%1\" is not an input type.").arg(named->name));
        }
    }

    // Arguments by definition: given ones coerced, missing ones defaulted or left out.
    bool arguments(const std::vector<InputValue>& definitions, const std::vector<Argument>& given, QJsonObject& out) {
        // Definitions drive the loop. If a name is given twice, the later argument wins, because
        // the inner search does not stop at the first match. A missing argument, or one whose
        // variable is absent, goes through absent, and an argument that stays Absent is left out
        // of out.
        for (const InputValue& definition : definitions) {
            const Argument* argument = nullptr;
            for (const Argument& a : given)
                if (a.name == definition.name)
                    argument = &a;
            QJsonValue value;
            Outcome o = Outcome::Absent;
            if (argument)
                o = coerce(argument->value, definition.type, definition.name, value);
            if (o == Outcome::Failed)
                return false;
            if (o == Outcome::Absent && !absent(definition, definition.name, value, o))
                return false;
            if (o == Outcome::Value)
                out.insert(definition.name, value);
        }
        return true;
    }

    // This coercer's own message takes priority. Otherwise the message comes from the embedded
    // JsonCoercer, which records failures of defaults and custom scalars.
    const QString& error() const { return error_.isEmpty() ? json_.error() : error_; }

private:
    Outcome fail(const QString& where, const QString& message) {
        error_ = where.isEmpty() ? message : QStringLiteral("at \"%1\": %2").arg(where, message);
        return Outcome::Failed;
    }

    // A missing argument or input field: its default, an error when it is required, else absent.
    bool absent(const InputValue& definition, const QString& where, QJsonValue& out, Outcome& outcome) {
        // Always sets outcome: Value with the default, Failed, or Absent for a nullable value
        // without a default. Returns false only when it fails.
        if (definition.defaultValue) {
            std::optional<QJsonValue> d = json_.defaultOf(definition, where);
            if (!d) {
                outcome = Outcome::Failed;
                return false;
            }
            out = *d;
            outcome = Outcome::Value;
            return true;
        }
        if (definition.type.isNonNull()) {
            fail(where, QStringLiteral("Required value of type \"%1\" was not provided.").arg(definition.type.toString()));
            outcome = Outcome::Failed;
            return false;
        }
        outcome = Outcome::Absent;
        return true;
    }

    Outcome scalar(const Value& value, const Schema::Type& type, const QString& where, QJsonValue& out) {
        if (!type.builtin) {
            // The literal is turned into JSON, with variables substituted, and then goes through
            // the custom scalar parse hook.
            std::optional<QJsonValue> parsed = json_.customScalar(valueToJson(value, variables_), type, where);
            if (!parsed)
                return Outcome::Failed;
            out = *parsed;
            return Outcome::Value;
        }
        const QString& name = type.name;
        bool ok = false;
        // Only Int literals that fitsInt32 accepts pass, and they are stored as a 64-bit integer.
        if (name == u"Int" && value.kind == Value::Kind::Int && fitsInt32(value.text)) {
            out = QJsonValue(value.text.toLongLong(&ok));
        } else if (name == u"Float" && (value.kind == Value::Kind::Int || value.kind == Value::Kind::Float)) {
            const double d = value.text.toDouble(&ok);
            ok = ok && std::isfinite(d);
            out = d;
        } else if (name == u"String" && value.kind == Value::Kind::String) {
            out = value.text;
            ok = true;
        } else if (name == u"Boolean" && value.kind == Value::Kind::Boolean) {
            out = value.boolean;
            ok = true;
        } else if (name == u"ID" && (value.kind == Value::Kind::String || value.kind == Value::Kind::Int)) {
            out = value.text;
            ok = true;
        }
        // Any kind mismatch, such as a String literal given for Int, fails with one generic
        // message naming the type.
        if (!ok)
            return fail(where, QStringLiteral("Expected a value of type \"%1\".").arg(name));
        return Outcome::Value;
    }

    // Follows the same field rules as JsonCoercer::inputObject, but on literal fields. A field
    // whose variable is absent also falls back to its default.
    Outcome inputObject(const Value& value, const Schema::Type& type, const QString& where, QJsonValue& out) {
        if (value.kind != Value::Kind::Object)
            return fail(where, QStringLiteral("Expected type \"%1\" to be an object.").arg(type.name));
        for (const ObjectField& field : value.fields)
            if (!type.inputField(field.name))
                return fail(where, QStringLiteral("Field \"%1\" is not defined by type \"%2\".").arg(field.name, type.name));
        QJsonObject object;
        for (const InputValue& definition : type.inputFields) {
            const QString at = where.isEmpty() ? definition.name : where + u'.' + definition.name;
            const Value* given = value.field(definition.name);
            QJsonValue fieldValue;
            Outcome o = given ? coerce(*given, definition.type, at, fieldValue) : Outcome::Absent;
            if (o == Outcome::Failed)
                return o;
            if (o == Outcome::Absent && !absent(definition, at, fieldValue, o))
                return Outcome::Failed;
            if (o == Outcome::Value)
                object.insert(definition.name, fieldValue);
        }
        out = object;
        return Outcome::Value;
    }

    const Schema& schema_;
    const QJsonObject& variables_;
    JsonCoercer json_;
    QString error_;
};

// Defaults are constant literals, so a LiteralCoercer over an empty variable object coerces them;
// the static keeps that object alive for the coercer's reference. Any outcome other than Value,
// Absent included, counts as failure, and the literal coercer's message is copied into error_.
std::optional<QJsonValue> JsonCoercer::defaultOf(const InputValue& definition, const QString& where) {
    static const QJsonObject noVariables;
    LiteralCoercer literal(schema_, noVariables, scalars_);
    QJsonValue out;
    if (literal.coerce(*definition.defaultValue, definition.type, where, out) != LiteralCoercer::Outcome::Value) {
        error_ = literal.error();
        return std::nullopt;
    }
    return out;
}

} // namespace

CoercedVariables coerceVariables(const Schema& schema, const OperationDefinition& operation, const QJsonObject& inputs,
                                 const ResolverRegistry* scalars) {
    CoercedVariables result;
    // Each variable gets a fresh JsonCoercer, so no message carries over. All variables are
    // checked, and every failure is collected at its variable's definition. A missing nullable
    // variable without a default is left out of values rather than set to null.
    for (const VariableDefinition& definition : operation.variables) {
        JsonCoercer coercer(schema, scalars);
        const auto it = inputs.constFind(definition.name);
        auto report = [&](const QString& message) {
            result.errors.push_back(Error{QStringLiteral("Variable \"$%1\" got invalid value %2").arg(definition.name, message),
                                          {definition.location}});
        };
        if (it == inputs.constEnd()) {
            if (definition.defaultValue) {
                // The variable is wrapped as an InputValue so that defaultOf can coerce its
                // default.
                const InputValue asInput{definition.name, {}, definition.type, definition.defaultValue, definition.location};
                std::optional<QJsonValue> d = coercer.defaultOf(asInput, definition.name);
                if (d)
                    result.values.insert(definition.name, *d);
                else
                    report(coercer.error());
            } else if (definition.type.isNonNull()) {
                result.errors.push_back(Error{QStringLiteral("Variable \"$%1\" of required type \"%2\" was not provided.")
                                                  .arg(definition.name, definition.type.toString()),
                                              {definition.location}});
            }
            continue;
        }
        // An explicit null for a non-null variable gets its own message before any coercion
        // happens.
        if (it.value().isNull() && definition.type.isNonNull()) {
            result.errors.push_back(Error{QStringLiteral("Variable \"$%1\" of non-null type \"%2\" must not be null.")
                                              .arg(definition.name, definition.type.toString()),
                                          {definition.location}});
            continue;
        }
        // The variable name is the root of the path, giving messages such as: at "n": Int cannot
        // represent a non 32-bit integer value.
        std::optional<QJsonValue> coerced = coercer.coerce(it.value(), definition.type, definition.name);
        if (coerced)
            result.values.insert(definition.name, *coerced);
        else
            report(coercer.error());
    }
    return result;
}

// With no definitions it returns true and leaves out unchanged. Otherwise the first failing
// argument stops coercion, and "Argument " is put in front of its message, giving, for example:
// Argument at "count": Expected a value of type "Int".
bool coerceArguments(const Schema& schema, const std::vector<InputValue>& definitions, const std::vector<Argument>& given,
                     const QJsonObject& variables, const ResolverRegistry* scalars, QJsonObject& out, QString& error) {
    if (definitions.empty())
        return true;  // validation has refused any argument given here
    LiteralCoercer coercer(schema, variables, scalars);
    if (coercer.arguments(definitions, given, out))
        return true;
    error = QStringLiteral("Argument ") + coercer.error();
    return false;
}

} // namespace vl::gql
