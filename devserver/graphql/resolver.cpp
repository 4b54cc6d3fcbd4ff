/*
 * Builds failed resolver results and the response path. fail stores the error and leaves the value
 * null, and the four-string overload forwards to it. path copies pathElements into a JSON array in
 * order.
 */
#include "devserver/graphql/resolver.h"

namespace vl::gql {

ResolverResult ResolverResult::fail(FieldError error) {
    ResolverResult result;
    result.error_ = std::move(error);
    return result;
}

ResolverResult ResolverResult::fail(const QString& code, const QString& message, const QString& reason,
                                    const QJsonObject& extensions) {
    return fail(FieldError{code, message, reason, extensions});
}

QJsonArray ResolveContext::path() const {
    QJsonArray out;
    for (const QJsonValue& element : pathElements)
        out.append(element);
    return out;
}

} // namespace vl::gql
