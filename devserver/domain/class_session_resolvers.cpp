/*
 * Registers the GraphQL resolvers for a class session: a read of the session, its activities, and
 * two staff commands that set the room lock and the microphone policy. Every resolver first
 * resolves the signed-in account, then looks up the lesson behind the session id for that account.
 * A lesson in which the account holds no role is refused as outside the room. Both commands go
 * through commandableSession, write to the store's class-session book, publish a notice only when
 * the stored value really changed, and answer with the session built again after the write.
 */
#include "devserver/domain/class_session_resolvers.h"

#include "devserver/domain/activities_json.h"
#include "devserver/domain/day_json.h"
#include "devserver/domain/resolver_auth.h"

namespace vl::dev {
namespace {

using gql::ResolveContext;
using gql::ResolverResult;

// The open session `sessionId` that the signed-in viewer may command, or the refusal.
std::variant<LessonView, ResolverResult> commandableSession(const ResolveContext& ctx, SignIn& signIn,
                                                            const SchoolStore& store, qint64 now) {
    // The refusals come in a fixed order: signed out, unknown session, no role in the class,
    // student, room not yet opened, session ended. Tests rely on this order, for example an
    // outsider gets ROOM_FORBIDDEN even on an ended session.
    const SignedInAnswer viewer = signedInAccount(ctx, signIn);
    if (const auto* refused = std::get_if<ResolverResult>(&viewer)) return *refused;
    const Account& account = *std::get<const Account*>(viewer);
    std::optional<ScheduledLesson> lesson = lessonOfSession(store, ctx.args.value("sessionId").toString(), account.id);
    if (!lesson) return notFound(QStringLiteral("Không tìm thấy buổi học."));
    if (!lesson->role) return roomForbidden();
    // A role that is present but Student can read the session but never command it; any other role
    // (main teacher, assistant) passes.
    if (*lesson->role == ClassRole::Student)
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Chỉ giáo viên của lớp làm được việc này."));
    LessonView view = lessonViewAt(store, std::move(*lesson), now);
    // A lesson whose room has not opened yet is reported as not found, with no reason attached,
    // the same as an unknown id.
    if (!view.hasSession()) return notFound(QStringLiteral("Buổi học chưa mở."));
    // The session exists but its moment is closed, so commands are refused with the SESSION_ENDED
    // reason rather than NOT_FOUND.
    if (!view.moment.open)
        return badRequest(QStringLiteral("Buổi học đã kết thúc."), QStringLiteral("SESSION_ENDED"));
    return view;
}

} // namespace

void registerClassSessionResolvers(gql::ResolverRegistry& registry, SignIn& signIn, SchoolStore& store, const Clock& clock,
                                   const SessionNotices& notices) {
    registry.add("Query", "classSession", [&signIn, &store, &clock](const ResolveContext& ctx) -> ResolverResult {
        const SignedInAnswer viewer = signedInAccount(ctx, signIn);
        if (const auto* refused = std::get_if<ResolverResult>(&viewer)) return *refused;
        std::optional<ScheduledLesson> lesson =
            lessonOfSession(store, ctx.args.value("id").toString(), std::get<const Account*>(viewer)->id);
        // An unknown id answers an empty result, which the client reads as a null classSession,
        // not as an error.
        if (!lesson) return {};
        if (!lesson->role) return roomForbidden();
        const LessonView view = lessonViewAt(store, std::move(*lesson), clock.wallMs());
        // A lesson whose room has not opened also reads as null, so only opened or ended sessions
        // are visible.
        if (!view.hasSession()) return {};
        return classSessionJson(store, view);
    });

    // The activities of a session the viewer was just answered (its parent): read for that viewer.
    registry.add("ClassSession", "activities", [&signIn, &store, &clock](const ResolveContext& ctx) -> ResolverResult {
        const SignedInAnswer viewer = signedInAccount(ctx, signIn);
        if (const auto* refused = std::get_if<ResolverResult>(&viewer)) return *refused;
        const Account& account = *std::get<const Account*>(viewer);
        std::optional<ScheduledLesson> lesson =
            lessonOfSession(store, ctx.parent.toObject().value("id").toString(), account.id);
        if (!lesson) return notFound(QStringLiteral("Không tìm thấy buổi học."));
        if (!lesson->role) return roomForbidden();
        const qint64 now = clock.wallMs();
        // One `now` feeds both the lesson view and the activities, so the answer's serverNow and
        // the session's moment are computed at the same instant.
        return sessionActivitiesJson(store, lessonViewAt(store, std::move(*lesson), now), account.id, now);
    });

    registry.add("Mutation", "setRoomLock", [&signIn, &store, &clock, &notices](const ResolveContext& ctx) -> ResolverResult {
        const qint64 now = clock.wallMs();
        auto found = commandableSession(ctx, signIn, store, now);
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        LessonView& view = std::get<LessonView>(found);
        const bool locked = ctx.args.value("locked").toBool();
        // The book returns true only when the lock really flipped, so repeating the same value
        // sends no notice.
        if (store.classSessions().setRoomLocked(view.lesson.sessionId, locked))
            notices.roomLockChanged(view.lesson.sessionId, locked);
        // The view was built before the write, so it is built again from the store to answer with
        // the session as it now stands; a later read then agrees with this answer.
        return classSessionJson(store, lessonViewAt(store, std::move(view.lesson), now));
    });

    registry.add("Mutation", "setMicPolicy", [&signIn, &store, &clock, &notices](const ResolveContext& ctx) -> ResolverResult {
        const qint64 now = clock.wallMs();
        auto found = commandableSession(ctx, signIn, store, now);
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        // The policy name is parsed only after the permission checks. An outsider sending a bad
        // name therefore gets the permission refusal, not BAD_REQUEST.
        const std::optional<MicPolicy> policy = parseMicPolicy(ctx.args.value("policy").toString());
        if (!policy) return badRequest(QStringLiteral("Chế độ mic không hợp lệ."));
        LessonView& view = std::get<LessonView>(found);
        // A changed policy also bumps micPolicyVersion inside the book; an unchanged one leaves
        // both the version and the notices alone.
        if (store.classSessions().setMicPolicy(view.lesson.sessionId, *policy))
            notices.micPolicyChanged(view.lesson.sessionId);
        const QJsonObject session = classSessionJson(store, lessonViewAt(store, std::move(view.lesson), now));
        // Nobody is in the media room of the local school, so the policy reaches no student.
        return QJsonObject{{"result", QJsonObject{{"targeted", session.value("inRoomStudents").toInt()}, {"failed", 0}}},
                           {"session", session}};
    });
}

} // namespace vl::dev
