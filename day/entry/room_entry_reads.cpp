/*
 * Turns a `roomEntry` answer into the room check's strings and the flash My Day shows, and builds
 * the variables naming a subject's class. The local helpers return an empty string for a missing,
 * non-string or unparsable value, so each caller tests for emptiness instead of failing.
 */
#include "day/entry/room_entry_reads.h"

#include "day/my_day/card_session.h"

#include "common/school_time.h"
#include "day/lesson.h"
#include "day/next_lesson.h"
#include "text/text_table.h"

#include <QJsonValue>

namespace vl::day {

QJsonObject entryVariables(const QVariant& storedCardSession, const QString& subjectId) {
    QJsonObject variables{{QStringLiteral("subjectId"), subjectId}};
    // Only when the stored card session names this subject; otherwise the variables hold
    // `subjectId` alone.
    if (const std::optional<QString> sessionId = cardSessionIdFor(storedCardSession, subjectId))
        variables.insert(QStringLiteral("sessionId"), *sessionId);
    return variables;
}
namespace {

QString text(const QJsonObject& json, const char* name) {
    const QJsonValue v = json.value(QLatin1String(name));
    // Missing, null or non-string values all become an empty string.
    return v.isString() ? v.toString() : QString();
}

QString clockOf(const QString& iso) {
    const std::optional<qint64> at = parseServerTime(iso);
    // An unparsable time yields empty text, so callers can fall back or leave the field out.
    return at ? clockText(*at) : QString();
}

} // namespace

QString entrySubject(const QJsonObject& entry) {
    const QString subject = text(entry, "subjectName");
    const QString className = text(entry, "className");
    // "Tiếng Anh" with "3A" gives "Tiếng Anh · 3A"; with no class name, "Tiếng Anh".
    if (className.isEmpty()) return subject;
    return subject + QStringLiteral(" · ") + className;
}

QString entryTimes(const QJsonObject& entry) {
    const QJsonObject session = entry.value(QStringLiteral("session")).toObject();
    QString from = clockOf(text(session, "startsAt"));
    QString to = clockOf(text(session, "endsAt"));
    // Each end falls back on its own: a session with only `endsAt` takes its start from the entry.
    if (from.isEmpty()) from = clockOf(text(entry, "startsAt"));
    if (to.isEmpty()) to = clockOf(text(entry, "endsAt"));
    // If either end is still unread, no half range is returned.
    if (from.isEmpty() || to.isEmpty()) return {};
    return from + QString::fromUtf8(" – ") + to;
}

frame::Flash entryFlash(const TextTable& texts, const QJsonObject& entry, const QString& today) {
    const QString subject = entrySubject(entry);
    const QString state = text(entry, "state");
    // NOT_YET gives its opening time and no next lesson; ENDED gets the ended text and every other
    // state the no-lesson text.
    if (state == QLatin1String("NOT_YET"))
        return textFlash(texts.t(QStringLiteral("s18.flash.notYet"),
                                 {{QStringLiteral("subject"), subject}, {QStringLiteral("time"), clockOf(text(entry, "opensAt"))}}));
    frame::Flash flash = textFlash(texts.t(state == QLatin1String("ENDED") ? QStringLiteral("s18.flash.ended")
                                                                           : QStringLiteral("s18.flash.noLesson"),
                                           {{QStringLiteral("subject"), subject}}));
    const QJsonObject next = entry.value(QStringLiteral("next")).toObject();
    // Only with a `next` object is the text set, from a Lesson filled with just the fields the
    // sentence uses.
    if (!next.isEmpty()) {
        Lesson lesson;
        lesson.subjectId = text(next, "subjectId");
        lesson.subjectName = text(next, "subjectName");
        lesson.className = text(next, "className");
        lesson.date = text(next, "date");
        lesson.startTime = clockOf(text(next, "startsAt"));
        flash.text = texts.t(QStringLiteral("s18.next"), {{QStringLiteral("when"), nextLessonSentence(lesson, today)}});
    }
    return flash;
}

frame::Flash textFlash(const QString& title) {
    frame::Flash flash;
    // Info kind, with only a title; the text stays empty.
    flash.kind = frame::Flash::Kind::Info;
    flash.title = title;
    return flash;
}

} // namespace vl::day
