/*
 * Expands subjects' weekly timetables and partner channel sessions into dated lessons, each tagged
 * with the id its class session has or will have. subjectLessonsOn is the base step.
 * accountLessonsOn merges it over every subject the account has a role in. The two next-lesson
 * searches walk it forward day by day through addDays, and lessonOfSession turns an id back into
 * its lesson. Every list comes out ordered by start time.
 */
#include "devserver/domain/day_schedule.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

namespace vl::dev {
namespace {

// The session id is computed before `time` is moved into the lesson, because schoolSessionId reads
// that same LessonTime; swapping the two lines would build the id from a moved-from value. Weekly
// lessons always count as held, while a channel session carries its own held flag and its own id.
ScheduledLesson scheduled(const SchoolStore& store, const Subject& subject, std::optional<ClassRole> role,
                          LessonTime time, const ChannelSession* channel) {
    ScheduledLesson lesson;
    lesson.subject = &subject;
    lesson.schoolClass = store.schoolClass(subject.classId);
    lesson.role = role;
    lesson.channel = channel;
    lesson.held = channel ? channel->held : true;
    lesson.sessionId = channel ? channel->id : schoolSessionId(subject.id, time);
    lesson.time = std::move(time);
    return lesson;
}

// The sort is stable, so lessons starting at the same instant keep the order they were added in,
// for example a weekly lesson ahead of a channel session at that time.
void sortByStart(std::vector<ScheduledLesson>& lessons) {
    std::stable_sort(lessons.begin(), lessons.end(), [](const ScheduledLesson& a, const ScheduledLesson& b) {
        return a.time.startsAtMs < b.time.startsAtMs;
    });
}

} // namespace

// Copies are taken because QString::remove changes the string in place. Example: subject
// "mon-1a-toan" on "2026-09-28" at "09:00" gives "cs-mon-1a-toan-20260928-0900".
QString schoolSessionId(const QString& subjectId, const LessonTime& time) {
    QString date = time.date;
    QString clock = time.startTime;
    return QStringLiteral("cs-%1-%2-%3").arg(subjectId, date.remove(u'-'), clock.remove(u':'));
}

// Only a full 10-character yyyy-MM-dd string is accepted; anything else, such as "28/9", returns
// empty, and the searches below stop on that. Example: "2026-03-01" with -1 gives "2026-02-28".
QString addDays(const QString& day, int days) {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() && day.size() == 10 ? date.addDays(days).toString(Qt::ISODate) : QString();
}

std::vector<ScheduledLesson> subjectLessonsOn(const SchoolStore& store, const Subject& subject,
                                              std::optional<ClassRole> role, const QString& day, bool withChannel) {
    std::vector<ScheduledLesson> out;
    for (LessonTime& time : lessonTimesOn(subject.timetable, day))
        out.push_back(scheduled(store, subject, role, std::move(time), nullptr));
    // Channel sessions are matched by subject id and kept only when their own slot falls on the
    // day. The role is passed through unchecked.
    if (withChannel) {
        for (const ChannelSession* channel : store.channelSessions()) {
            if (channel->subjectId != subject.id) continue;
            if (std::optional<LessonTime> time = lessonTimeOn(channel->slot, day))
                out.push_back(scheduled(store, subject, role, std::move(*time), channel));
        }
    }
    sortByStart(out);
    return out;
}

std::vector<ScheduledLesson> accountLessonsOn(const SchoolStore& store, const QString& accountId, const QString& day) {
    std::vector<ScheduledLesson> out;
    for (const Subject* subject : store.subjects()) {
        // Subjects where the account has no role are skipped, so an account in no subject gets an
        // empty list.
        const std::optional<ClassRole> role = store.roleIn(*subject, accountId);
        if (!role) continue;
        for (ScheduledLesson& lesson : subjectLessonsOn(store, *subject, role, day, true)) out.push_back(std::move(lesson));
    }
    // This second sort is needed because each subject's list is ordered only within itself.
    sortByStart(out);
    return out;
}

std::optional<ScheduledLesson> nextLessonAfterDay(const SchoolStore& store, const QString& accountId, const QString& day) {
    // The search starts one day ahead, so later lessons on `day` itself are never returned. The
    // first day with any lesson, channel sessions included, wins, and its earliest lesson is
    // returned.
    for (int ahead = 1; ahead <= kNextLessonDays; ++ahead) {
        const QString next = addDays(day, ahead);
        if (next.isEmpty()) return std::nullopt;
        std::vector<ScheduledLesson> lessons = accountLessonsOn(store, accountId, next);
        if (!lessons.empty()) return std::move(lessons.front());
    }
    return std::nullopt;
}

std::optional<ScheduledLesson> nextSubjectLesson(const SchoolStore& store, const Subject& subject,
                                                 std::optional<ClassRole> role, const QString& fromDay, qint64 afterMs) {
    // Unlike nextLessonAfterDay, ahead 0 covers fromDay itself, and only weekly lessons count. The
    // comparison is strict, so passing a lesson's own start yields the following lesson.
    for (int ahead = 0; ahead <= kNextLessonDays; ++ahead) {
        const QString day = addDays(fromDay, ahead);
        if (day.isEmpty()) return std::nullopt;
        for (ScheduledLesson& lesson : subjectLessonsOn(store, subject, role, day, false))
            if (lesson.time.startsAtMs > afterMs) return std::move(lesson);
    }
    return std::nullopt;
}

std::optional<ScheduledLesson> lessonOfSession(const SchoolStore& store, const QString& sessionId,
                                               const QString& accountId) {
    // Channel ids are tried first. The time comes from the slot's onlyOn date; an unknown subject
    // or a slot giving no time yields none, and the viewer's role may be none.
    if (const ChannelSession* channel = store.channelSession(sessionId)) {
        const Subject* subject = store.subject(channel->subjectId);
        std::optional<LessonTime> time = subject ? lessonTimeOn(channel->slot, channel->slot.onlyOn) : std::nullopt;
        if (!time) return std::nullopt;
        return scheduled(store, *subject, store.roleIn(*subject, accountId), std::move(*time), channel);
    }
    // The greedy subject group still handles hyphenated ids, since the date and time groups are
    // anchored to the end. Example: "cs-mon-1a-toan-20260928-0900" gives subject "mon-1a-toan",
    // day "2026-09-28" and start "09:00".
    static const QRegularExpression pattern(QStringLiteral("^cs-(.+)-(\\d{4})(\\d{2})(\\d{2})-(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(sessionId);
    if (!m.hasMatch()) return std::nullopt;
    const Subject* subject = store.subject(m.captured(1));
    if (!subject) return std::nullopt;
    const QString day = QStringLiteral("%1-%2-%3").arg(m.captured(2), m.captured(3), m.captured(4));
    const QString start = m.captured(5) + u':' + m.captured(6);
    // The id resolves only when the subject really has a weekly lesson starting then, so a
    // well-formed id for a wrong day or hour yields none.
    for (ScheduledLesson& lesson : subjectLessonsOn(store, *subject, store.roleIn(*subject, accountId), day, false))
        if (lesson.time.startTime == start) return std::move(lesson);
    return std::nullopt;
}

} // namespace vl::dev
