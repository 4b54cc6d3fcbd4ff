#pragma once
// What every resolver of the school API needs to know about the request: its credentials, the
// signed-in account behind them, and the refusals answered as GraphQL errors.
#include "devserver/domain/login_result.h"
#include "devserver/domain/request_credentials.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver.h"

#include <variant>

namespace vl::dev {

// The request's credentials (none: no token, no device key).
const RequestCredentials& credentialsOf(const gql::ResolveContext& ctx);

// A refusal as a field error with extensions.code, extensions.reason and extensions.revokedReason.
gql::ResolverResult refusalResult(const Refusal& refusal);

// The account signed in on the request, or the refusal to answer with (UNAUTHENTICATED, or
// DEVICE_KEY_MISSING without a device key).
using SignedInAnswer = std::variant<const Account*, gql::ResolverResult>;
SignedInAnswer signedInAccount(const gql::ResolveContext& ctx, SignIn& signIn);

// Refusals shared by the school's resolvers.
gql::ResolverResult roomForbidden();                     // FORBIDDEN / ROOM_FORBIDDEN: not in the class
gql::ResolverResult notFound(const QString& message);    // NOT_FOUND
gql::ResolverResult badRequest(const QString& message, const QString& reason = {});  // BAD_REQUEST

} // namespace vl::dev
