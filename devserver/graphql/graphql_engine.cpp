/*
 * Turns an HTTP body or an already parsed request into a classified GraphqlResponse. handleBody
 * checks the JSON envelope and hands the request to handle. handle gets a prepared document from
 * prepare, picks the operation, refuses subscriptions, coerces the variables and runs execute.
 * prepare stores the parse and validation result per exact query text in prepared_, so a repeated
 * query skips both steps, and it stores failed parses and validation failures too. Every early
 * refusal goes through requestErrors, which yields a body holding only an errors array, so
 * httpStatus depends only on the outcome that is passed in.
 */
#include "devserver/graphql/graphql_engine.h"

#include "devserver/graphql/executor.h"
#include "devserver/graphql/input_coercion.h"

#include <QJsonArray>

namespace vl::gql {

namespace {

// The prepared-document cache holds the client's operations; bounded in count and size.
constexpr qsizetype kMaxPreparedDocuments = 512;
// Queries longer than this many UTF-16 code units are still parsed and answered, but they are
// never stored, so one huge query cannot take up cache space.
constexpr qsizetype kMaxPreparedQueryLength = 64 * 1024;

// Each Error becomes one entry carrying the same extensions.code. No data key is written, so a
// refused request shows errors without data.
GraphqlResponse requestErrors(GraphqlOutcome outcome, const std::vector<Error>& errors, const QString& code,
                              const QString& operationName) {
    QJsonArray list;
    for (const Error& error : errors)
        list.append(requestErrorJson(error, code));
    return GraphqlResponse{outcome, QJsonObject{{QStringLiteral("errors"), list}}, operationName};
}

} // namespace

// Invalid locations are dropped, and the locations key is left out entirely when none remains, as
// for errors built with an empty location list. extensions.code is always present.
QJsonObject requestErrorJson(const Error& error, const QString& code) {
    QJsonObject out{{QStringLiteral("message"), error.message}};
    QJsonArray locations;
    for (const SourceLocation& at : error.locations)
        if (at.valid())
            locations.append(QJsonObject{{QStringLiteral("line"), at.line}, {QStringLiteral("column"), at.column}});
    if (!locations.isEmpty())
        out.insert(QStringLiteral("locations"), locations);
    out.insert(QStringLiteral("extensions"), QJsonObject{{QStringLiteral("code"), code}});
    return out;
}

GraphqlEngine::GraphqlEngine(std::shared_ptr<const Schema> schema, ParseLimits parseLimits, ValidationLimits validationLimits)
    : schema_(std::move(schema)), parseLimits_(parseLimits), validationLimits_(validationLimits) {}

// A body that fails the envelope check becomes MalformedRequest with BAD_REQUEST and an empty
// operation name, which httpStatus maps to 400; any other body goes to handle unchanged.
GraphqlResponse GraphqlEngine::handleBody(QByteArrayView body, const std::any& request) {
    GraphqlRequestParse parsed = parseGraphqlRequest(body);
    if (!parsed.request)
        return requestErrors(GraphqlOutcome::MalformedRequest, {Error{parsed.error, {}}},
                             QString::fromUtf16(kCodeMalformedRequest), {});
    return handle(*parsed.request, request);
}

std::shared_ptr<const GraphqlEngine::Prepared> GraphqlEngine::prepare(const QString& query) {
    // A cache hit returns the shared result as is, including a cached syntax or validation
    // failure, so the same bad query is not parsed twice.
    if (const auto it = prepared_.constFind(query); it != prepared_.constEnd())
        return it.value();
    auto prepared = std::make_shared<Prepared>();
    ParseResult<Document> parsed = parseDocument(query, parseLimits_);
    // Validation runs only on a document that parsed. errors then holds either the single syntax
    // error with a null document, or the validation list alongside a document.
    if (!parsed.ok()) {
        prepared->errors.push_back(parsed.error);
    } else {
        prepared->errors = validate(*schema_, *parsed.value, validationLimits_);
        // The document is kept even when validation failed; handle checks errors before it runs
        // anything.
        prepared->document = std::make_shared<const Document>(std::move(*parsed.value));
    }
    // When the cache already holds 512 entries it is emptied as a whole rather than trimmed by
    // one. The 513th distinct query therefore starts a fresh cache holding only itself.
    if (query.size() <= kMaxPreparedQueryLength) {
        if (prepared_.size() >= kMaxPreparedDocuments)
            prepared_.clear();
        prepared_.insert(query, prepared);
    }
    return prepared;
}

// The stages run in a fixed order: parse, validation, operation choice, variables. Each stage
// returns before the next one starts, so a refused request carries exactly one code.
GraphqlResponse GraphqlEngine::handle(const GraphqlRequest& graphqlRequest, const std::any& request) {
    const QString& name = graphqlRequest.operationName;
    const std::shared_ptr<const Prepared> prepared = prepare(graphqlRequest.query);
    // A null document means parsing failed; a document with errors means validation failed. The
    // two cases get different codes.
    if (!prepared->document)
        return requestErrors(GraphqlOutcome::RequestError, prepared->errors, QString::fromUtf16(kCodeParseFailed), name);
    if (!prepared->errors.empty())
        return requestErrors(GraphqlOutcome::RequestError, prepared->errors, QString::fromUtf16(kCodeValidationFailed), name);

    const Document& document = *prepared->document;
    const OperationDefinition* operation = document.operation(name);
    // When no operation matches, the message depends only on whether the request named one.
    if (!operation) {
        const QString message = !name.isEmpty() ? QStringLiteral("Unknown operation named \"%1\".").arg(name)
                                                : QStringLiteral("Must provide operation name if query contains multiple operations.");
        return requestErrors(GraphqlOutcome::RequestError, {Error{message, {}}}, QString::fromUtf16(kCodeOperationNotFound), name);
    }
    // A subscription that parsed and validated is still refused here, before variables are
    // coerced. The refusal uses the operation-resolution code and points at the operation's
    // location.
    if (operation->type == OperationType::Subscription)
        return requestErrors(GraphqlOutcome::RequestError,
                             {Error{QStringLiteral("Subscriptions are not supported over HTTP."), {operation->location}}},
                             QString::fromUtf16(kCodeOperationNotFound), operation->name);

    // The engine's registry is passed so that custom scalars registered there parse the variable
    // values. Any variable error stops the request before execution.
    const CoercedVariables variables = coerceVariables(*schema_, *operation, graphqlRequest.variables, &registry_);
    if (!variables.ok())
        return requestErrors(GraphqlOutcome::RequestError, variables.errors, QString::fromUtf16(kCodeVariablesInvalid),
                             operation->name);

    // The caller's std::any is passed through to execution untouched. Only the Executed outcome
    // carries execute's body.
    const ExecutionInput input{*schema_, document, *operation, variables.values, registry_, request, QJsonObject()};
    return GraphqlResponse{GraphqlOutcome::Executed, execute(input), operation->name};
}

} // namespace vl::gql
