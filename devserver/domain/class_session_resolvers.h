#pragma once
// The GraphQL face of a live class session's state: Query.classSession, Mutation.setRoomLock and
// Mutation.setMicPolicy. Only the session's staff (main teacher, assistant) change it; each
// answer carries the whole session as it now stands.
#include "common/clock.h"
#include "devserver/domain/school_store.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver_registry.h"

namespace vl::dev {

// `signIn`, `store` and `clock` must outlive the registry's use.
void registerClassSessionResolvers(gql::ResolverRegistry& registry, SignIn& signIn, SchoolStore& store, const Clock& clock);

} // namespace vl::dev
