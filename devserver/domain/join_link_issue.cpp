/*
 * Issues a personal join link for one account and one class session, and revokes one by its token.
 * Issuing resolves the account's lesson for the session and maps the class role to the link role.
 * It then fills in the validity window from the session's room times and picks a token, either the
 * requested one or fresh random ones until a digest is unused. Only the token's digest is stored;
 * the token text is returned once to the caller.
 */
#include "devserver/domain/join_link_issue.h"

#include "devserver/domain/day_schedule.h"
#include "devserver/domain/secret_tokens.h"
#include "devserver/domain/session_clock.h"

namespace vl::dev {

std::variant<IssuedJoinLink, QString> issueJoinLink(SchoolStore& store, Random& random, const JoinLinkRequest& request) {
    const Account* account = store.account(request.accountId);
    if (!account) return QStringLiteral("no such account");
    const std::optional<ScheduledLesson> lesson = lessonOfSession(store, request.sessionId, account->id);
    if (!lesson) return QStringLiteral("no such class session");
    if (!lesson->role) return QStringLiteral("the account has no role in the session's class");
    // The main teacher maps to Teacher, an assistant maps to Assistant, and every other role maps
    // to Student.
    const JoinLinkRole role = *lesson->role == ClassRole::MainTeacher ? JoinLinkRole::Teacher
                              : *lesson->role == ClassRole::Assistant ? JoinLinkRole::Assistant
                                                                      : JoinLinkRole::Student;
    const SessionWindow window = sessionWindowOf(lesson->time);
    JoinLink link;
    link.accountId = account->id;
    link.sessionId = request.sessionId;
    link.role = role;
    // By default, validity starts kJoinLinkValidBeforeOpenMs (two hours) before the room opens and
    // ends at its automatic close. A room opening at 10:00 gives a link valid from 08:00.
    link.validFromMs = request.validFromMs.value_or(window.opensAtMs - kJoinLinkValidBeforeOpenMs);
    link.validUntilMs = request.validUntilMs.value_or(window.autoCloseAtMs);
    link.revoked = request.revoked;
    // This also rejects equal bounds, so a window must be at least one millisecond long.
    if (link.validUntilMs <= link.validFromMs) return QStringLiteral("the link would never be valid");
    QString token = request.token;
    if (!token.isEmpty() && !isWellFormedJoinToken(token)) return QStringLiteral("malformed token");
    // A requested token gets one check and fails if its digest is taken. With no requested token,
    // the loop draws a fresh token on each pass and gives up after 64 draws that all collide.
    for (int attempt = 0; token.isEmpty() || store.joinLinks().contains(secretDigest(token)); ++attempt) {
        if (!request.token.isEmpty()) return QStringLiteral("the token is taken");
        if (attempt == 64) return QStringLiteral("the random source keeps repeating itself");
        token = QString(prefixOf(role)) + newSecretToken(random);
    }
    link.digest = secretDigest(token);
    IssuedJoinLink issued{token, role, link.validFromMs, link.validUntilMs};
    store.joinLinks().add(std::move(link));
    return issued;
}

// Keeps the entry and only flags it, so the digest stays taken and the same token cannot be issued
// again.
bool revokeJoinLink(SchoolStore& store, const QString& token) {
    JoinLink* link = store.joinLinks().findMutable(secretDigest(token));
    if (!link) return false;
    link->revoked = true;
    return true;
}

} // namespace vl::dev
