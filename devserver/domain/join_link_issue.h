#pragma once
// Issuing personal join links: for an account with a role in a class session's subject, valid by
// default from two hours before the room opens until the room closes by itself.
#include "common/random.h"
#include "devserver/domain/school_store.h"

#include <QString>
#include <optional>
#include <variant>

namespace vl::dev {

inline constexpr qint64 kJoinLinkValidBeforeOpenMs = 2 * 60 * 60'000;

struct JoinLinkRequest {
    QString accountId;
    QString sessionId;
    std::optional<qint64> validFromMs;
    std::optional<qint64> validUntilMs;
    // The token to use (the demo seed's links); empty: a new random one with the role's letter.
    QString token;
    bool revoked = false;
};

struct IssuedJoinLink {
    QString token;
    JoinLinkRole role = JoinLinkRole::Teacher;
    qint64 validFromMs = 0;
    qint64 validUntilMs = 0;
};

// The issued link, or why none was issued.
std::variant<IssuedJoinLink, QString> issueJoinLink(SchoolStore& store, Random& random, const JoinLinkRequest& request);

// Marks the link revoked; false for an unknown token.
bool revokeJoinLink(SchoolStore& store, const QString& token);

} // namespace vl::dev
