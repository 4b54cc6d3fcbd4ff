#pragma once
// The whole GraphQL request path of the devserver: body → request → parsed and validated document
// (cached by query text) → operation chosen by name → variables coerced → execution. The result is
// classified so that the HTTP layer picks the status: a malformed body is a 400; a document or
// variables that cannot run are a 200 with errors and no data; otherwise a 200 with data.
// Single-threaded: use one engine per thread.
#include "common/graphql/parser.h"
#include "common/graphql/schema.h"
#include "common/graphql/validation.h"
#include "devserver/graphql/graphql_request.h"
#include "devserver/graphql/resolver_registry.h"

#include <QJsonObject>
#include <any>
#include <memory>

namespace vl::gql {

enum class GraphqlOutcome : quint8 {
    Executed,          // {"data": …, "errors"?: […]}
    RequestError,      // {"errors": […]}: syntax, validation, operation choice or variables
    MalformedRequest,  // {"errors": […]}: the body itself is unusable
};

struct GraphqlResponse {
    GraphqlOutcome outcome = GraphqlOutcome::Executed;
    QJsonObject body;
    QString operationName;  // the operation that ran or was asked for

    int httpStatus() const { return outcome == GraphqlOutcome::MalformedRequest ? 400 : 200; }
};

// extensions.code of request errors. None is a refusal code, so the client treats them as a
// server failure; a malformed body is answered with BAD_REQUEST.
inline constexpr char16_t kCodeParseFailed[] = u"GRAPHQL_PARSE_FAILED";
inline constexpr char16_t kCodeValidationFailed[] = u"GRAPHQL_VALIDATION_FAILED";
inline constexpr char16_t kCodeOperationNotFound[] = u"OPERATION_RESOLUTION_FAILURE";
inline constexpr char16_t kCodeVariablesInvalid[] = u"BAD_USER_INPUT";
inline constexpr char16_t kCodeMalformedRequest[] = u"BAD_REQUEST";

class GraphqlEngine {
public:
    explicit GraphqlEngine(std::shared_ptr<const Schema> schema, ParseLimits parseLimits = {},
                           ValidationLimits validationLimits = {});

    const Schema& schema() const { return *schema_; }
    ResolverRegistry& registry() { return registry_; }
    const ResolverRegistry& registry() const { return registry_; }

    // `request` reaches every resolver as ResolveContext::request.
    GraphqlResponse handleBody(QByteArrayView body, const std::any& request = {});
    GraphqlResponse handle(const GraphqlRequest& graphqlRequest, const std::any& request = {});

private:
    struct Prepared {
        std::shared_ptr<const Document> document;  // null when the query did not parse
        std::vector<Error> errors;                  // the syntax error or the validation errors
    };
    std::shared_ptr<const Prepared> prepare(const QString& query);

    std::shared_ptr<const Schema> schema_;
    ParseLimits parseLimits_;
    ValidationLimits validationLimits_;
    ResolverRegistry registry_;
    QHash<QString, std::shared_ptr<const Prepared>> prepared_;
};

// A request error in the response shape: {message, locations?, extensions: {code}}.
QJsonObject requestErrorJson(const Error& error, const QString& code);

} // namespace vl::gql
