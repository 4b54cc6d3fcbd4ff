#pragma once
// The preparation foot of a card: who owns the preparation of a (subject, day), the counts text
// of a prepared plan, and the secondary line under "Soạn trước giờ".
#include "day/lesson.h"

#include <QList>
#include <QString>
#include <optional>

namespace vl::day {

// Main teachers and assistants see the foot on every card whose session has not ended.
bool hasPrepFoot(const Lesson& lesson);

// The preparation of a (subject, day) belongs to the subject's earliest session that day. For a
// later session among `listed`, the earliest start ("HH:mm", compared as text); else nullopt.
std::optional<QString> ownerTime(const Lesson& lesson, const QList<Lesson>& listed);

// The first card of `ordered` (display order) that shows the foot and owns its preparation.
std::optional<qsizetype> nextPreparableIndex(const QList<Lesson>& ordered);

struct PlanKey {
    QString subjectId;
    QString date;
    bool operator==(const PlanKey&) const = default;
};

// The plans whose counts today's list needs: the next preparable lesson's, and the owner's of
// every shared preparation; each once, in card order. Never one per card.
QList<PlanKey> planReads(const QList<Lesson>& ordered);

// "Ôn tập · 3 học liệu · 2 hoạt động đã soạn": the plan's title when not blank, then the
// prepared materials (when any) and the plan's activities (when any). Empty when nothing is known.
QString countsText(const QString& lessonTitle, int planItems, const PrepMaterialCounts& materials);

struct PrepLineInput {
    std::optional<QString> ownerTime;  // from ownerTime()
    bool nextPreparable = false;       // this card is the next preparable lesson
    bool todayList = false;            // the card is on today's list (not the upcoming block)
    QString countsText;                // this (subject, day)'s counts text, once read
};

struct PrepLine {
    QString text;          // empty: no line
    bool warning = false;  // some materials failed to convert
    bool operator==(const PrepLine&) const = default;
};

// The secondary line of the foot. A shared preparation names its owner's time (and, on today's
// list, the counts). Otherwise the counts for the next preparable lesson, then the state of its
// prepared materials: failed first, then converting, then ready (only when no counts are shown).
PrepLine prepLine(const Lesson& lesson, const PrepLineInput& input);

} // namespace vl::day
