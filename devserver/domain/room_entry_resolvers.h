#pragma once
// The GraphQL face of the roads into a live class: Mutation.redeemJoinLink and
// Query.joinLinkStatus (personal join links), Mutation.joinClassSession (a media-room token, one
// machine per account in a room), Query.networkProbe, Query.lobby, Mutation.admitFromLobby and
// Mutation.readmitStudent. Changes are announced through `notices`.
#include "common/clock.h"
#include "devserver/domain/media_tokens.h"
#include "devserver/domain/school_store.h"
#include "devserver/domain/session_notices.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/resolver_registry.h"

namespace vl::dev {

struct JoinLinkPolicy {
    // Failed redemptions (and status reads of unknown links) per machine before it must wait.
    int failures = 10;
    qint64 windowMs = 60'000;
};

// Everything must outlive the registry's use.
void registerRoomEntryResolvers(gql::ResolverRegistry& registry, SignIn& signIn, SchoolStore& store, const Clock& clock,
                                const SessionNotices& notices, MediaTokens& media, JoinLinkPolicy policy = {});

} // namespace vl::dev
