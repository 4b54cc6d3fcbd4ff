#pragma once
// When an answer means the session is gone, with which reason, and what the client then does.
// Pure functions: the handler applies the plan.
#include "app/api/api_error.h"
#include "app/api/schema_enums.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace vl::api {

inline constexpr char kSignInRoute[] = "/dang-nhap";
inline constexpr char kJoinRoute[] = "/j";

// The shared mapping of a raw reason text (vl::mapSignedOutReason), as the schema's enumeration:
// LOGOUT → none; a reason the sign-in screen knows → itself; anything else → EXPIRED.
std::optional<SignedOutReason> mapSignedOutReason(QStringView raw);

struct SessionLoss {
    std::optional<SignedOutReason> reason;  // none: the handler decides (first reason, else EXPIRED)

    bool operator==(const SessionLoss&) const = default;
};

// The loss an answer to `operationName` reports: a first error that is a refusal with a session
// code, except for ClassroomLogout (sign-out reads its own answer). UNAUTHENTICATED with reason
// SESSION_REVOKED and a text revokedReason gives the mapped revoked reason, otherwise EXPIRED;
// WRONG_SCHOOL_HOST gives no reason.
std::optional<SessionLoss> sessionLossOf(const QString& operationName, const ApiError& error);

struct SessionLossInputs {
    std::optional<SignedOutReason> stored;    // the reason already in the application store
    std::optional<SignedOutReason> reported;  // the reason of this report
    bool linkSessionEntered = false;          // this window holds an entered class-session link session
    bool linkEndStored = false;               // the join link store already holds an end state
};

struct SessionLossPlan {
    SignedOutReason reason = SignedOutReason::EXPIRED;
    bool linkEnd = false;          // SESSION_ENDED or SESSION_CANCELLED: the join end screen
    bool storeLinkEnd = false;     // write (reason, now) into the join link store
    bool setSignedOut = false;     // store the reason as the signed-out reason (and its note)
    QString route;                 // where to go
    bool clearCacheFirst = true;   // clear the cache before navigating; after it for a link end

    bool operator==(const SessionLossPlan&) const = default;
};

// Steps 1, 2, 4 and 6 of the handler: the first reason wins (stored, else reported, else
// EXPIRED); EXPIRED in a link session means SESSION_ENDED; an end goes to the join link store
// (unless one is there) and to /j before the cache is cleared; anything else becomes the
// signed-out reason, the cache is cleared and the sign-in route follows.
SessionLossPlan planSessionLoss(const SessionLossInputs& inputs);

} // namespace vl::api
