/*
 * Converts value literals to JSON, substituting variables from a JSON object. valueToJson recurses
 * through lists and objects. argumentsToJson and variablesWithDefaults build on it for argument
 * maps and for filling in a variable's default value.
 */
#include "common/graphql/value_json.h"

#include <QJsonArray>

namespace vl::gql {

QJsonValue valueToJson(const Value& value, const QJsonObject& variables) {
    switch (value.kind) {
    case Value::Kind::Null: return QJsonValue::Null;
    case Value::Kind::Boolean: return value.boolean;
    case Value::Kind::Int:
    // Int and Float literals both become doubles parsed from their text: `3` becomes 3.0.
    case Value::Kind::Float: return value.text.toDouble();
    case Value::Kind::String:
    case Value::Kind::Enum: return value.text;
    case Value::Kind::Variable: {
        const auto it = variables.constFind(value.text);
        // A missing variable at the top level or inside a list becomes null.
        return it == variables.constEnd() ? QJsonValue(QJsonValue::Null) : it.value();
    }
    case Value::Kind::List: {
        QJsonArray list;
        for (const Value& item : value.items)
            list.append(valueToJson(item, variables));
        return list;
    }
    case Value::Kind::Object: {
        QJsonObject object;
        for (const ObjectField& field : value.fields) {
            // Inside an object, a field whose variable is missing is left out rather than set to
            // null.
            if (field.value.kind == Value::Kind::Variable && !variables.contains(field.value.text))
                continue;
            object.insert(field.name, valueToJson(field.value, variables));
        }
        return object;
    }
    }
    return {};
}

QJsonObject argumentsToJson(const std::vector<Argument>& arguments, const QJsonObject& variables) {
    QJsonObject out;
    for (const Argument& argument : arguments) {
        if (argument.value.kind == Value::Kind::Variable && !variables.contains(argument.value.text))
            continue;
        out.insert(argument.name, valueToJson(argument.value, variables));
    }
    return out;
}

QJsonObject variablesWithDefaults(const OperationDefinition& operation, const QJsonObject& variables) {
    QJsonObject out = variables;
    for (const VariableDefinition& definition : operation.variables)
        if (definition.defaultValue && !out.contains(definition.name))
            out.insert(definition.name, valueToJson(*definition.defaultValue));
    return out;
}

} // namespace vl::gql
