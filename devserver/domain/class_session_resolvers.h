#pragma once
// The GraphQL face of a live class session's state: Query.classSession with its activities,
// Mutation.setRoomLock and Mutation.setMicPolicy. Only the session's staff (main teacher,
// assistant) change it; each answer carries the whole session as it now stands, and each change is
// announced to the session's watchers through `notices`.
#include "common/clock.h"
#include "devserver/domain/school_store.h"
#include "devserver/domain/session_notices.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver_registry.h"

namespace vl::dev {

// `signIn`, `store`, `clock` and `notices` must outlive the registry's use.
void registerClassSessionResolvers(gql::ResolverRegistry& registry, SignIn& signIn, SchoolStore& store, const Clock& clock,
                                   const SessionNotices& notices);

} // namespace vl::dev
