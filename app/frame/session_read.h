#pragma once
// Session loss seen by the session read: the read succeeded with no viewer. The reason comes from
// the same answer, because the server clears the session at that moment.
#include <QString>
#include <optional>

namespace vl::frame {

inline constexpr char kExpiredReason[] = "EXPIRED";

struct SessionReadInput {
    bool viewer = false;                  // `me` is set
    std::optional<QString> serverReason;  // `signedOutReason` of the answer, already mapped (LOGOUT gives none)
    bool tokenStored = false;             // a session token is still stored
    bool storeHasReason = false;          // the application store already holds a signed-out reason
};

struct SessionReadPlan {
    std::optional<QString> storeReason;  // the signed-out reason to store
    bool deleteToken = false;

    bool operator==(const SessionReadPlan&) const = default;
};

// With no viewer: the mapped server reason, else EXPIRED when a token was still stored, else
// nothing; stored only when the store holds no reason yet; a stored token is deleted.
SessionReadPlan planSessionRead(const SessionReadInput& input);

} // namespace vl::frame
