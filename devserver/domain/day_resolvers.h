#pragma once
// The GraphQL face of the teacher's day: Query.myDay (also under the aliases of the upcoming
// days), Query.roomEntry, Query.sessionRecord, Query.mySessionRecord and Query.sessionPlan, for
// the account signed in on the request. Every answer follows `clock`, in school time.
#include "common/clock.h"
#include "devserver/domain/school_store.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver_registry.h"

namespace vl::dev {

// `signIn`, `store` and `clock` must outlive the registry's use.
void registerDayResolvers(gql::ResolverRegistry& registry, SignIn& signIn, const SchoolStore& store, const Clock& clock);

} // namespace vl::dev
