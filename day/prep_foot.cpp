/*
 * Decides the preparation foot under lesson cards: which lessons show one, which later session
 * shares an earlier one's preparation, which plans to read, and the foot's text and warning.
 * ownerTime links same-subject sessions on one date.
 */
#include "day/prep_foot.h"

#include "day/my_day_texts.h"

#include <QStringList>

namespace vl::day {
namespace {

QString n(int value) { return QString::number(value); }

} // namespace

bool hasPrepFoot(const Lesson& lesson) {
    return rolePrepares(lesson.role) && lesson.entry.state != EntryState::Ended;
}

std::optional<QString> ownerTime(const Lesson& lesson, const QList<Lesson>& listed) {
    QString earliest;
    for (const Lesson& other : listed) {
        // Start times compare as text, which orders zero-padded "HH:MM" correctly; lessons without
        // a start time are skipped.
        if (other.subjectId != lesson.subjectId || other.date != lesson.date || other.startTime.isEmpty()) continue;
        if (earliest.isEmpty() || other.startTime < earliest) earliest = other.startTime;
    }
    // The earliest session, or one tying with it, has no owner; e.g. sessions at 07:30 and 14:00
    // give 14:00 the owner 07:30.
    if (earliest.isEmpty() || !(earliest < lesson.startTime)) return std::nullopt;
    return earliest;
}

std::optional<qsizetype> nextPreparableIndex(const QList<Lesson>& ordered) {
    for (qsizetype i = 0; i < ordered.size(); ++i)
        if (hasPrepFoot(ordered[i]) && !ownerTime(ordered[i], ordered)) return i;
    return std::nullopt;
}

QList<PlanKey> planReads(const QList<Lesson>& ordered) {
    QList<PlanKey> keys;
    const auto add = [&keys](const Lesson& l) {
        const PlanKey key{l.subjectId, l.date};
        if (!keys.contains(key)) keys.append(key);
    };
    const std::optional<qsizetype> next = nextPreparableIndex(ordered);
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const Lesson& l = ordered[i];
        // Plans are read for the next preparable lesson and every sharing session with a foot,
        // keyed by subject and date; repeated keys collapse into one read.
        if (i == next || (hasPrepFoot(l) && ownerTime(l, ordered))) add(l);
    }
    return keys;
}

QString countsText(const QString& lessonTitle, int planItems, const PrepMaterialCounts& materials) {
    QStringList parts;
    if (!lessonTitle.trimmed().isEmpty()) parts << lessonTitle;
    if (const int m = materials.total(); m > 0) parts << dayText(texts::kPrepCountsMat, {{QStringLiteral("n"), n(m)}});
    if (planItems > 0) parts << dayText(texts::kPrepCountsAct, {{QStringLiteral("n"), n(planItems)}});
    return parts.join(partSeparator());
}

PrepLine prepLine(const Lesson& lesson, const PrepLineInput& input) {
    QStringList parts;
    bool warning = false;
    if (input.ownerTime) {
        parts << dayText(texts::kPrepShared, {{QStringLiteral("time"), *input.ownerTime}});
        // A shared session shows counts only in today's list, never material states or a warning.
        if (input.todayList && !input.countsText.isEmpty()) parts << input.countsText;
        return {parts.join(partSeparator()), false};
    }
    const bool counts = input.nextPreparable && !input.countsText.isEmpty();
    if (counts) parts << input.countsText;
    const PrepMaterialCounts m = lesson.prepBoard ? lesson.prepBoard->materials : PrepMaterialCounts{};
    if (m.failed > 0) {
        parts << dayText(texts::kPrepMatFailed, {{QStringLiteral("n"), n(m.failed)}});
        warning = true;
    } else if (m.converting > 0) {
        parts << dayText(texts::kPrepMatConverting, {{QStringLiteral("n"), n(m.converting)}});
    } else if (m.ready > 0 && !counts) {
        parts << dayText(texts::kPrepMatReady, {{QStringLiteral("n"), n(m.ready)}});
    }
    return {parts.join(partSeparator()), warning};
}

} // namespace vl::day
