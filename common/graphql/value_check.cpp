/*
 * Checks a value literal against an input type reference, appending errors to the caller's vector
 * and, when a usage vector is given, recording each variable with the type its position expects.
 * LiteralChecker::check peels off null, the non-null wrapper and list wrappers, then dispatches on
 * the named type's kind to the scalar, enum or input-object check. checkInputObject calls check
 * again for each field value, so nesting of any depth is covered. Variables are never resolved
 * here.
 */
#include "common/graphql/value_check.h"

#include "common/graphql/printer.h"
#include "common/graphql/schema.h"

#include <QSet>

namespace vl::gql {

namespace {

// Lives for a single checkLiteral call and holds references to the caller's schema, error vector
// and optional usage vector.
class LiteralChecker {
public:
    LiteralChecker(const Schema& schema, std::vector<Error>& errors, std::vector<VariableUsage>* usages)
        : schema_(schema), errors_(errors), usages_(usages) {}

    void check(const Value& value, const TypeRef& type, bool locationHasDefault) {
        // A variable is accepted in any position, including a non-null one; whether its declared
        // type fits is left to whoever reads the recorded usages. Without a usage vector the
        // variable is skipped silently.
        if (value.kind == Value::Kind::Variable) {
            if (usages_)
                usages_->push_back(VariableUsage{&value, type, locationHasDefault});
            return;
        }
        if (value.kind == Value::Kind::Null) {
            if (type.isNonNull())
                fail(value, QStringLiteral("Expected value of type \"%1\", found null.").arg(type.toString()));
            return;
        }
        // Only the outer non-null wrapper is stripped, so `[Int!]!` leaves `[Int!]`, which is a
        // list.
        const TypeRef inner = type.nullable();
        if (inner.isList()) {
            // Items are checked with no default flag, because a list item position never has a
            // default.
            const TypeRef item = inner.ofType();
            if (value.kind == Value::Kind::List) {
                for (const Value& element : value.items)
                    check(element, item, false);
            } else {
                // A single value in a list position is checked as one item: `5` against `[Int]` is
                // checked as Int.
                check(value, item, false);
            }
            return;
        }
        const Schema::Type* named = schema_.type(inner.name);
        if (!named)
            return;  // unknown types are reported where they are named
        switch (named->kind) {
        case TypeKind::Scalar: checkScalar(value, *named, type); return;
        case TypeKind::Enum: checkEnum(value, *named, type); return;
        case TypeKind::InputObject: checkInputObject(value, *named, type); return;
        default: return;  // not an input type: reported where the type is declared
        }
    }

private:
    void fail(const Value& value, const QString& message) { errors_.push_back(Error{message, {value.location}}); }

    void expected(const Value& value, const TypeRef& type) {
        fail(value, QStringLiteral("Expected value of type \"%1\", found %2.").arg(type.toString(), printValue(value)));
    }

    void checkScalar(const Value& value, const Schema::Type& scalar, const TypeRef& type) {
        const QString& name = scalar.name;
        // Only built-in scalars are checked, and only by the literal's kind.
        if (!scalar.builtin)
            return;  // custom scalars accept any literal; the server parses them
        // List and object literals fail with the generic expected-type message before any
        // scalar-specific one.
        if (value.kind == Value::Kind::List || value.kind == Value::Kind::Object) {
            expected(value, type);
            return;
        }
        if (name == u"Int") {
            if (value.kind != Value::Kind::Int)
                fail(value, QStringLiteral("Int cannot represent non-integer value: %1").arg(printValue(value)));
            else if (!fitsInt32(value.text))
                fail(value, QStringLiteral("Int cannot represent non 32-bit signed integer value: %1").arg(value.text));
        } else if (name == u"Float") {
            // An Int literal such as `1` is also accepted as a Float.
            if (value.kind != Value::Kind::Int && value.kind != Value::Kind::Float)
                fail(value, QStringLiteral("Float cannot represent non numeric value: %1").arg(printValue(value)));
        } else if (name == u"String") {
            if (value.kind != Value::Kind::String)
                fail(value, QStringLiteral("String cannot represent a non string value: %1").arg(printValue(value)));
        } else if (name == u"Boolean") {
            if (value.kind != Value::Kind::Boolean)
                fail(value, QStringLiteral("Boolean cannot represent a non boolean value: %1").arg(printValue(value)));
        } else if (name == u"ID") {
            if (value.kind != Value::Kind::String && value.kind != Value::Kind::Int)
                fail(value, QStringLiteral("ID cannot represent a non-string and non-integer value: %1").arg(printValue(value)));
        }
    }

    void checkEnum(const Value& value, const Schema::Type& enumType, const TypeRef& type) {
        // Only an enum literal qualifies; the string "RED" fails even when RED is one of the
        // enum's values.
        if (value.kind != Value::Kind::Enum) {
            fail(value, QStringLiteral("Enum \"%1\" cannot represent non-enum value: %2.").arg(enumType.name, printValue(value)));
            return;
        }
        if (!enumType.hasEnumValue(value.text))
            fail(value, QStringLiteral("Value \"%1\" does not exist in \"%2\" enum.").arg(value.text, enumType.name));
        Q_UNUSED(type);
    }

    void checkInputObject(const Value& value, const Schema::Type& input, const TypeRef& type) {
        if (value.kind != Value::Kind::Object) {
            expected(value, type);
            return;
        }
        QSet<QString> seen;
        for (const ObjectField& field : value.fields) {
            // Each repeated input field gets its own error and is skipped, so its value is not
            // checked.
            if (seen.contains(field.name)) {
                errors_.push_back(Error{QStringLiteral("There can be only one input field named \"%1\".").arg(field.name),
                                        {field.location}});
                continue;
            }
            seen.insert(field.name);
            const InputValue* definition = input.inputField(field.name);
            if (!definition) {
                errors_.push_back(Error{QStringLiteral("Field \"%1\" is not defined by type \"%2\".").arg(field.name, input.name),
                                        {field.location}});
                continue;
            }
            check(field.value, definition->type, definition->defaultValue.has_value());
        }
        // A missing required field is reported at the object literal itself; a repeated field
        // still counts as provided.
        for (const InputValue& definition : input.inputFields) {
            if (definition.type.isNonNull() && !definition.defaultValue && !seen.contains(definition.name))
                fail(value, QStringLiteral("Field \"%1.%2\" of required type \"%3\" was not provided.")
                                .arg(input.name, definition.name, definition.type.toString()));
        }
    }

    const Schema& schema_;
    std::vector<Error>& errors_;
    std::vector<VariableUsage>* usages_;
};

} // namespace

void checkLiteral(const Schema& schema, const Value& value, const TypeRef& type, std::vector<Error>& errors,
                  std::vector<VariableUsage>* usages, bool locationHasDefault) {
    // A fresh checker for each call; all output goes into the vectors passed in.
    LiteralChecker(schema, errors, usages).check(value, type, locationHasDefault);
}

bool fitsInt32(QStringView intText) {
    bool ok = false;
    // toLongLong fails on text outside the 64-bit range, so ok is false and such text is rejected;
    // `-2147483648` passes and `-2147483649` fails.
    const qlonglong n = intText.toLongLong(&ok);
    return ok && n >= -2147483648LL && n <= 2147483647LL;
}

} // namespace vl::gql
