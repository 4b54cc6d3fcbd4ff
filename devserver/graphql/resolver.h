#pragma once
// What a field resolver sees and answers. Values travel as JSON: a resolver returns the field's
// value (an object's fields are then read from it by their own resolvers or, by default, by
// name), or fails with an error code, a reason and further extensions.
#include "common/graphql/ast.h"
#include "common/graphql/schema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <any>
#include <functional>
#include <optional>

namespace vl::gql {

// A failure reported as {message, path, extensions: {code, reason, …extensions}}.
struct FieldError {
    QString code;            // e.g. "FORBIDDEN", "NOT_FOUND", "BAD_REQUEST"
    QString message;
    QString reason;          // extensions.reason; left out when empty
    QJsonObject extensions;  // further extension keys (code and reason take precedence)
};

class ResolverResult {
public:
    ResolverResult() = default;  // null
    ResolverResult(std::nullptr_t) {}
    ResolverResult(QJsonValue value) : value_(std::move(value)) {}
    ResolverResult(QJsonValue::Type type) : value_(type) {}
    ResolverResult(const QJsonObject& object) : value_(object) {}
    ResolverResult(const QJsonArray& array) : value_(array) {}
    ResolverResult(const QString& text) : value_(text) {}
    ResolverResult(bool value) : value_(value) {}
    ResolverResult(int value) : value_(value) {}
    ResolverResult(double value) : value_(value) {}
    ResolverResult(const char*) = delete;  // would silently become a bool; use QStringLiteral

    static ResolverResult fail(FieldError error);
    static ResolverResult fail(const QString& code, const QString& message, const QString& reason = {},
                               const QJsonObject& extensions = {});

    bool failed() const { return error_.has_value(); }
    const QJsonValue& value() const { return value_; }
    const FieldError& error() const { return *error_; }

private:
    QJsonValue value_ = QJsonValue::Null;
    std::optional<FieldError> error_;
};

struct ResolveContext {
    const QJsonValue& parent;          // the value of the object the field belongs to
    const QJsonObject& args;           // coerced arguments; absent optional arguments are left out
    const QString& parentType;         // the object type's name
    const Selection& field;            // the (first) field node: alias, arguments, sub-selections
    const Schema::Field* definition;   // the schema's field (null for __typename)
    const std::any& request;           // per-request state given to the executor (the devserver's session)
    const QString& operationName;
    const QJsonObject& variables;      // coerced variables of the operation
    const std::vector<QJsonValue>& pathElements;

    // The response path of this field: ["classSession", "roster", 3, "account"].
    QJsonArray path() const;

    // The request state when it holds a T*, else null.
    template <class T>
    T* requestAs() const {
        const auto* p = std::any_cast<T*>(&request);
        return p ? *p : nullptr;
    }
};

using Resolver = std::function<ResolverResult(const ResolveContext&)>;
// Names the object type of a value returned for an interface or union field; empty if unknown.
using TypeResolver = std::function<QString(const QJsonValue& value, const ResolveContext&)>;

// Coercion of a custom scalar. Each function returns nullopt for a value it refuses.
struct ScalarCoercion {
    std::function<std::optional<QJsonValue>(const QJsonValue&)> parse;      // from variables and literals
    std::function<std::optional<QJsonValue>(const QJsonValue&)> serialize;  // into the response
};

} // namespace vl::gql
