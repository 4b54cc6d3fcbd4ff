/*
 * Turns one lesson at one instant, together with the screen's context for that card, into the flat
 * JSON row that the card list draws. The status, the action and most texts come from the
 * lesson-state and card-text helpers. The enum values become fixed lowercase names, and the row's
 * keys are the ones cardRowFields lists.
 */
#include "day/my_day/card_row.h"

#include "day/card_texts.h"
#include "day/lesson_state.h"
#include "day/my_day_texts.h"

namespace vl::day {
namespace {

// Done, and any value outside the listed ones, falls through to "done"; the two functions below do
// the same with "none" and "hidden".
QString toneOf(LessonStatus status) {
    switch (status) {
    case LessonStatus::Ongoing: return QStringLiteral("live");
    case LessonStatus::Upcoming: return QStringLiteral("soon");
    case LessonStatus::Done: break;
    }
    return QStringLiteral("done");
}

QString actionName(CardAction::Kind kind) {
    switch (kind) {
    case CardAction::Kind::Enter: return QStringLiteral("enter");
    case CardAction::Kind::Entering: return QStringLiteral("entering");
    case CardAction::Kind::Locked: return QStringLiteral("locked");
    case CardAction::Kind::Review: return QStringLiteral("review");
    case CardAction::Kind::None: break;
    }
    return QStringLiteral("none");
}

QString summaryName(SummaryLine::State state) {
    switch (state) {
    case SummaryLine::State::Building: return QStringLiteral("building");
    case SummaryLine::State::Ready: return QStringLiteral("ready");
    case SummaryLine::State::Hidden: break;
    }
    return QStringLiteral("hidden");
}

} // namespace

// Built once on first use and returned by reference. It names the same 24 keys that cardRow
// writes, in the same order, so a field added to one must be added to the other.
const QStringList& cardRowFields() {
    static const QStringList fields{
        QStringLiteral("key"),          QStringLiteral("subjectId"),    QStringLiteral("sessionId"),
        QStringLiteral("date"),         QStringLiteral("startTime"),    QStringLiteral("untilText"),
        QStringLiteral("pill"),         QStringLiteral("pillTone"),     QStringLiteral("live"),
        QStringLiteral("title"),        QStringLiteral("channelTag"),   QStringLiteral("who"),
        QStringLiteral("actionKind"),   QStringLiteral("actionLabel"),  QStringLiteral("failed"),
        QStringLiteral("failureTitle"), QStringLiteral("failureText"),  QStringLiteral("summaryState"),
        QStringLiteral("summaryText"),  QStringLiteral("badgeText"),    QStringLiteral("badgeLabel"),
        QStringLiteral("prepFoot"),     QStringLiteral("prepText"),     QStringLiteral("prepWarning"),
    };
    return fields;
}

// Status and action are both taken at nowMs, so the pill tone, the live flag and the action
// describe the same instant.
QJsonObject cardRow(const Lesson& lesson, qint64 nowMs, const CardContext& context) {
    const LessonStatus status = displayStatus(lesson, nowMs);
    const CardAction action = cardAction(lesson, nowMs, context.entering);
    // The failure notice belongs to the last press; a new press clears it.
    const bool failed = context.failed && !context.entering;
    return QJsonObject{
        {QStringLiteral("key"), context.key},
        {QStringLiteral("subjectId"), lesson.subjectId},
        {QStringLiteral("sessionId"), lesson.entry.sessionId},
        {QStringLiteral("date"), lesson.date},
        {QStringLiteral("startTime"), lesson.startTime},
        {QStringLiteral("untilText"), untilText(lesson)},
        {QStringLiteral("pill"), statePill(lesson, nowMs)},
        {QStringLiteral("pillTone"), toneOf(status)},
        {QStringLiteral("live"), status == LessonStatus::Ongoing},
        {QStringLiteral("title"), cardTitle(lesson)},
        {QStringLiteral("channelTag"), channelTag(lesson)},
        {QStringLiteral("who"), whoLine(lesson).join(partSeparator())},
        {QStringLiteral("actionKind"), actionName(action.kind)},
        {QStringLiteral("actionLabel"), action.label},
        {QStringLiteral("failed"), failed},
        {QStringLiteral("failureTitle"), failed ? dayText(texts::kEnterErrTitle) : QString()},
        {QStringLiteral("failureText"), failed ? enterFailureText(lesson) : QString()},
        {QStringLiteral("summaryState"), summaryName(context.summary.state)},
        {QStringLiteral("summaryText"), context.summary.text},
        {QStringLiteral("badgeText"), context.badge.text},
        {QStringLiteral("badgeLabel"), context.badge.label},
        {QStringLiteral("prepFoot"), hasPrepFoot(lesson)},
        {QStringLiteral("prepText"), context.prep.text},
        {QStringLiteral("prepWarning"), context.prep.warning},
    };
}

} // namespace vl::day
