#pragma once
// One class card of today's list as the screen draws it: a flat row of texts and flags, built
// from the lesson at an instant and what the screen knows around it (the enter marks, the
// record's summary, the preparation line). Rows are compared whole, so a card whose words did
// not change is not redrawn.
#include "day/lesson.h"
#include "day/my_day/card_summary.h"
#include "day/prep_foot.h"

#include <QJsonObject>
#include <QStringList>

namespace vl::day {

struct CardContext {
    QString key;              // the row's key (the card key, told apart when repeated)
    bool entering = false;    // this card's enter is in flight
    bool failed = false;      // this card's last enter failed
    SummaryLine summary;      // teacher's ended card
    StarBadge badge;          // student's card
    PrepLine prep;            // the preparation foot's line
};

// Fields of a row, in role order: key, subjectId, sessionId, date, startTime, untilText, pill,
// pillTone ("live", "soon", "done"), live, title, channelTag, who, actionKind ("none", "enter",
// "entering", "locked", "review"), actionLabel, failed, failureTitle, failureText, summaryState
// ("hidden", "building", "ready"), summaryText, badgeText, badgeLabel, prepFoot, prepText,
// prepWarning.
const QStringList& cardRowFields();

QJsonObject cardRow(const Lesson& lesson, qint64 nowMs, const CardContext& context);

} // namespace vl::day
