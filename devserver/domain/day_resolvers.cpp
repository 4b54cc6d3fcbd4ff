/*
 * Answers the signed-in account's day queries over GraphQL: myDay, roomEntry, sessionRecord,
 * mySessionRecord and sessionPlan. Each resolver is wrapped by signedIn, which resolves the viewer
 * first and reads the clock once, so every check and view in one answer sees the same instant.
 * Scheduled lessons are turned into LessonViews at that instant with lessonViewAt and serialized
 * by the day_json and session_record_json helpers. Each refusal returns early as a ResolverResult
 * before any JSON is built. The lambdas hold `store`, `signIn` and `clock` by reference, so all
 * three must outlive the registry.
 */
#include "devserver/domain/day_resolvers.h"

#include "common/school_time.h"
#include "devserver/domain/day_json.h"
#include "devserver/domain/resolver_auth.h"
#include "devserver/domain/session_record_json.h"

#include <QJsonArray>

namespace vl::dev {
namespace {

using gql::ResolveContext;
using gql::ResolverResult;

// The length check rejects shapes that schoolDayStartMs might otherwise accept, so only the
// ten-character YYYY-MM-DD form passes. For example "28/9/2026" has 9 characters and "mai" has 3,
// and both are refused before any parse.
bool isSchoolDay(const QString& day) { return day.size() == 10 && schoolDayStartMs(day).has_value(); }

// Linear scan over every subject; true as soon as the account holds any role in one. This is
// independent of the lessons on a given day, so an account in a class with nothing scheduled still
// counts as enrolled. An empty store gives false.
bool enrolled(const SchoolStore& store, const QString& accountId) {
    for (const Subject* subject : store.subjects())
        if (store.roleIn(*subject, accountId)) return true;
    return false;
}

// The slug is trimmed and lowercased before comparing, so "3A-Tieng-Viet" finds a subject stored
// as "3a-tieng-viet". Stored slugs therefore only match if they are lowercase. Only subjects of
// the given school are searched, and the first match wins.
const Subject* subjectBySlug(const SchoolStore& store, const QString& schoolCode, const QString& slug) {
    const QString wanted = slug.trimmed().toLower();
    for (const Subject* subject : store.subjects())
        if (subject->schoolCode == schoolCode && subject->slug == wanted) return subject;
    return nullptr;
}

// Resolves the viewer, then runs `answer` with the account and the time of the request.
template <class Answer>
gql::Resolver signedIn(SignIn& signIn, const Clock& clock, Answer answer) {
    // `signIn` and `clock` are captured by reference and must outlive the resolver; `answer` is
    // copied into the closure.
    return [&signIn, &clock, answer](const ResolveContext& ctx) -> ResolverResult {
        const SignedInAnswer viewer = signedInAccount(ctx, signIn);
        // A refusal from sign-in, such as an unauthenticated request, is passed on unchanged and
        // `answer` never runs.
        if (const auto* refused = std::get_if<ResolverResult>(&viewer)) return *refused;
        // The wall time is read once here and handed to `answer`, so a single request never sees
        // two different instants.
        return answer(ctx, *std::get<const Account*>(viewer), clock.wallMs());
    };
}

// The session's lesson for a viewer in its subject, or the refusal.
std::variant<LessonView, ResolverResult> endedSessionOf(const SchoolStore& store, const QString& sessionId,
                                                        const Account& account, qint64 now) {
    // The checks run in a fixed order: an unknown session gives not found, a viewer without a role
    // in its subject gives forbidden, a lesson with no class session yet gives not found, and a
    // session that has not ended gives RECORD_NOT_READY. The role check must precede building the
    // view so that outsiders learn nothing about the session's state.
    std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId, account.id);
    if (!lesson) return notFound(QStringLiteral("Không tìm thấy buổi học."));
    if (!lesson->role) return roomForbidden();
    LessonView view = lessonViewAt(store, std::move(*lesson), now);
    if (!view.hasSession()) return notFound(QStringLiteral("Buổi học này chưa diễn ra."));
    if (!view.moment.endedAtMs) return badRequest(QStringLiteral("Buổi học chưa kết thúc."), QStringLiteral("RECORD_NOT_READY"));
    return view;
}

} // namespace

// Each registration below runs its lambda only after signedIn has produced an account.
void registerDayResolvers(gql::ResolverRegistry& registry, SignIn& signIn, const SchoolStore& store, const Clock& clock) {
    registry.add("Query", "myDay", signedIn(signIn, clock, [&store](const ResolveContext& ctx, const Account& account, qint64 now) -> ResolverResult {
        const QJsonValue asked = ctx.args.value("date");
        // Without a string `date` argument the day defaults to the school day of `now`.
        const QString date = asked.isString() ? asked.toString() : schoolDay(now);
        if (!isSchoolDay(date)) return badRequest(QStringLiteral("Ngày phải có dạng YYYY-MM-DD."));
        QJsonArray lessons;
        for (ScheduledLesson& lesson : accountLessonsOn(store, account.id, date))
            lessons.append(lessonJson(store, lessonViewAt(store, std::move(lesson), now)));
        // The next lesson is searched after the whole requested day, not after `now`, so a lesson
        // later on the same day never appears as `next`.
        std::optional<ScheduledLesson> next = nextLessonAfterDay(store, account.id, date);
        return QJsonObject{
            {"date", date},
            {"enrolled", enrolled(store, account.id)},
            {"lessons", lessons},
            {"next", next ? QJsonValue(lessonJson(store, lessonViewAt(store, std::move(*next), now))) : QJsonValue(QJsonValue::Null)},
        };
    }));

    registry.add("Query", "roomEntry", signedIn(signIn, clock, [&store](const ResolveContext& ctx, const Account& account, qint64 now) -> ResolverResult {
        const QJsonValue subjectId = ctx.args.value("subjectId");
        const QJsonValue slug = ctx.args.value("slug");
        // `subjectId` takes precedence over `slug` when both are given, and the slug search is
        // limited to the viewer's school.
        const Subject* subject = subjectId.isString() ? store.subject(subjectId.toString())
                                 : slug.isString()    ? subjectBySlug(store, account.schoolCode, slug.toString())
                                                      : nullptr;
        // This runs after the lookup, which yields null when neither argument is a string, so the
        // missing-arguments case still gets its own bad request rather than not found.
        if (!subjectId.isString() && !slug.isString())
            return badRequest(QStringLiteral("Cần mã lớp hoặc liên kết lớp."));
        // A subject of another school is answered as not found, the same as an unknown id.
        if (!subject || subject->schoolCode != account.schoolCode) return notFound(QStringLiteral("Không tìm thấy lớp."));
        const std::optional<ClassRole> role = store.roleIn(*subject, account.id);
        if (!role) return roomForbidden();

        std::optional<LessonView> chosen;
        const QJsonValue sessionId = ctx.args.value("sessionId");
        // An explicit session picks that lesson, but only if it belongs to this subject; otherwise
        // the answer is not found.
        if (sessionId.isString()) {
            std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId.toString(), account.id);
            if (!lesson || lesson->subject != subject) return notFound(QStringLiteral("Không tìm thấy buổi học."));
            chosen = lessonViewAt(store, std::move(*lesson), now);
        } else {
            // Without a session, the views of today's lessons of the subject are built at `now`
            // and lessonToEnter picks the one to enter, or none.
            std::vector<LessonView> today;
            for (ScheduledLesson& lesson : subjectLessonsOn(store, *subject, role, schoolDay(now), false))
                today.push_back(lessonViewAt(store, std::move(lesson), now));
            chosen = lessonToEnter(today);
        }
        // The following lesson is looked up after the chosen lesson's start on that lesson's day,
        // or after `now` today when nothing was chosen.
        const qint64 after = chosen ? chosen->window.startsAtMs : now;
        const QString fromDay = chosen ? chosen->lesson.time.date : schoolDay(now);
        return roomEntryJson(store, *subject, *role, chosen, nextSubjectLesson(store, *subject, role, fromDay, after));
    }));

    registry.add("Query", "sessionRecord", signedIn(signIn, clock, [&store](const ResolveContext& ctx, const Account& account, qint64 now) -> ResolverResult {
        auto found = endedSessionOf(store, ctx.args.value("sessionId").toString(), account, now);
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        const LessonView& view = std::get<LessonView>(found);
        // The record status comes from the distance between the session's end and `now`;
        // endedSessionOf has already guaranteed that `endedAtMs` is set.
        return sessionRecordJson(store, view, recordStatusAt(*view.moment.endedAtMs, now), account.id);
    }));

    registry.add("Query", "mySessionRecord", signedIn(signIn, clock, [&store](const ResolveContext& ctx, const Account& account, qint64 now) -> ResolverResult {
        auto found = endedSessionOf(store, ctx.args.value("sessionId").toString(), account, now);
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        const LessonView& view = std::get<LessonView>(found);
        const RecordStatus status = recordStatusAt(*view.moment.endedAtMs, now);
        const SessionFacts& facts = store.sessionFacts();
        const QString& sessionId = view.lesson.sessionId;
        // Staff have no stars and always count as participating. A student's stars stay null until
        // the record leaves Building, so a partial count is never shown.
        const bool student = !view.staff();
        const bool built = status != RecordStatus::Building;
        return QJsonObject{
            {"header", sessionHeaderJson(store, view, status)},
            {"starsTotal", student && built ? QJsonValue(facts.starsOf(sessionId, account.id)) : QJsonValue(QJsonValue::Null)},
            {"participated", student ? facts.joined(sessionId, account.id) : true},
        };
    }));

    // `now` is unused: a plan does not depend on the time of the request.
    registry.add("Query", "sessionPlan", signedIn(signIn, clock, [&store](const ResolveContext& ctx, const Account& account, qint64) -> ResolverResult {
        const QString subjectId = ctx.args.value("subjectId").toString();
        const QString date = ctx.args.value("date").toString();
        const Subject* subject = store.subject(subjectId);
        if (!subject || subject->schoolCode != account.schoolCode) return notFound(QStringLiteral("Không tìm thấy lớp."));
        const std::optional<ClassRole> role = store.roleIn(*subject, account.id);
        if (!role) return roomForbidden();
        // A student member is refused with FORBIDDEN rather than ROOM_FORBIDDEN, which sets them
        // apart from non-members.
        if (*role == ClassRole::Student)
            return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Chỉ giáo viên của lớp xem được phần soạn."));
        // The date is checked only after membership, so a non-member with a malformed date is
        // still refused as forbidden.
        if (!isSchoolDay(date)) return badRequest(QStringLiteral("Ngày phải có dạng YYYY-MM-DD."));
        // A null plan from the store yields the empty plan for this subject and date.
        return sessionPlanJson(subjectId, date, store.sessionPlan(subjectId, date));
    }));
}

} // namespace vl::dev
