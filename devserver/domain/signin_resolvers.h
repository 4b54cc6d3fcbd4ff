#pragma once
// The GraphQL face of signing in: Query.me, Query.signedOutReason, Query.schoolByHost,
// Query.schoolByCode, Mutation.login, Mutation.completeFirstPasswordChange,
// Mutation.resolveDeviceLimit and Mutation.logout. Resolvers read the RequestCredentials* given to
// the engine as the request state (no state: no token, no device key).
#include "devserver/domain/school_store.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver_registry.h"

namespace vl::dev {

// `signIn` and `store` must outlive the registry's use.
void registerSignInResolvers(gql::ResolverRegistry& registry, SignIn& signIn, const SchoolStore& store);

} // namespace vl::dev
