/*
 * Builds the JSON of a live session's activities and stars for one viewer. sessionActivitiesJson
 * sets timer, pick, quick check and quiz run to null, adds the day's plan for staff only and takes
 * its stars from starsJson. starsJson reads counts and star records from the store's SessionFacts
 * and filters them through the viewer's role and the lesson's star visibility.
 */
#include "devserver/domain/activities_json.h"

#include "devserver/domain/day_json.h"
#include "devserver/domain/domain_json.h"

#include <QJsonArray>

namespace vl::dev {

QJsonObject starsJson(const SchoolStore& store, const LessonView& view, const QString& viewerId) {
    const QString& sessionId = view.lesson.sessionId;
    const SessionFacts& facts = store.sessionFacts();
    const StarVisibility visibility = view.changed.starVisibility;
    const bool staff = view.staff();
    // Whose stars this viewer sees.
    const auto shown = [&](const QString& studentId) {
        if (staff || visibility == StarVisibility::All) return true;
        return visibility == StarVisibility::Self && studentId == viewerId;
    };

    QJsonArray counts;
    int total = 0;
    // A lesson without a class gives an empty student list, so counts is empty and total is 0,
    // while recent still lists the shown stars.
    const QStringList students = view.lesson.schoolClass ? view.lesson.schoolClass->studentIds : QStringList();
    for (const QString& student : students) {
        const int count = facts.starsOf(sessionId, student);
        // Students with no stars are left out of counts, and total adds only the counts that are
        // shown.
        if (count == 0 || !shown(student)) continue;
        counts.append(QJsonObject{{"accountId", student}, {"count", count}});
        total += count;
    }
    QJsonArray recent;
    const std::vector<StarGiven>& stars = facts.stars(sessionId);
    // Walks the stored stars from last to first, so the last one stored is listed first.
    for (auto it = stars.rbegin(); it != stars.rend(); ++it) {
        if (!shown(it->studentId)) continue;
        recent.append(QJsonObject{
            {"id", it->id},
            {"studentId", it->studentId},
            {"reason", enumName(it->reason)},
            {"givenAt", isoTime(it->givenAtMs)},
            {"givenBy", it->givenBy.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(it->givenBy)},
        });
    }
    // myCount is 0 for staff and while visibility is Off; under Self or All a student gets their
    // own count.
    const bool ownShown = !staff && visibility != StarVisibility::Off;
    return {
        {"sessionId", sessionId},
        {"visibility", enumName(visibility)},
        {"myCount", ownShown ? facts.starsOf(sessionId, viewerId) : 0},
        {"counts", counts},
        {"total", total},
        {"recent", recent},
    };
}

QJsonObject sessionActivitiesJson(const SchoolStore& store, const LessonView& view, const QString& viewerId,
                                  qint64 nowMs) {
    QJsonValue plan = QJsonValue::Null;
    // Students get a null plan; staff get an array, empty when the store has no plan for the
    // subject on that date.
    if (view.staff()) {
        QJsonArray items;
        if (const SessionPlan* p = store.sessionPlan(view.lesson.subject->id, view.lesson.time.date))
            for (const SessionPlanItem& item : p->items) items.append(planItemJson(item));
        plan = items;
    }
    return {
        {"sessionId", view.lesson.sessionId},
        {"serverNow", isoTime(nowMs)},
        {"timer", QJsonValue::Null},
        {"pick", QJsonValue::Null},
        {"quickCheck", QJsonValue::Null},
        {"plan", plan},
        {"quizRun", QJsonValue::Null},
        {"stars", starsJson(store, view, viewerId)},
    };
}

} // namespace vl::dev
