#pragma once
// Reading one HTTP answer as a GraphQL result. Never throws and never trusts the shape: anything
// that is not a well-formed GraphQL answer becomes a `server` failure.
#include "app/api/api_error.h"
#include "app/api/documents.h"
#include "app/api/transport.h"

#include <QJsonObject>
#include <functional>
#include <optional>

namespace vl::api {

struct ApiResult {
    QJsonObject data;               // the answer's data (also with errors, when partial); empty when none
    std::optional<ApiError> error;  // set when the operation failed
    bool ok() const { return !error.has_value(); }

    static ApiResult failure(ApiError e) { return ApiResult{{}, std::move(e)}; }
};

using ApiDone = std::function<void(const ApiResult&)>;

// The result carried by `reply` for an operation of `kind`:
// - no status: a network failure;
// - an answer cut short, not a JSON object, or with `data`/`errors` of the wrong type: unreadable;
// - GraphQL errors: those errors (data kept), whatever the status;
// - otherwise a status outside 2xx: an HTTP failure;
// - a mutation without data (absent, null, or every root field null): the empty-result failure;
// - a query whose data is absent or null: unreadable.
ApiResult readAnswer(const TransportReply& reply, OperationKind kind);

} // namespace vl::api
