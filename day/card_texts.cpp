/*
 * Turns a lesson and the current instant into card words. Most texts follow displayStatus or
 * entryButton and are looked up through dayText with named placeholders. cardAction chooses enter,
 * locked countdown, locked opening time, review or nothing from the entry button and the session
 * state.
 */
#include "day/card_texts.h"

#include "day/lesson_state.h"
#include "day/my_day_texts.h"

namespace vl::day {
namespace {
// Up to this many minutes before opening, the locked button counts down; beyond that it shows the
// opening time.
constexpr int kCountdownMinutes = 60;
} // namespace

QString statePill(const Lesson& lesson, qint64 nowMs) {
    // Checked before the status, so a channel session that ended without a session id reads "not
    // held" rather than done.
    if (lesson.source == ClassSource::Channel && lesson.entry.state == EntryState::Ended && lesson.entry.sessionId.isEmpty())
        return dayText(texts::kNotHeld);
    switch (displayStatus(lesson, nowMs)) {
    case LessonStatus::Ongoing: return dayText(texts::kLive);
    case LessonStatus::Upcoming: return dayText(texts::kSoon);
    case LessonStatus::Done: return dayText(texts::kDone);
    }
    return {};
}

bool isLive(const Lesson& lesson, qint64 nowMs) { return displayStatus(lesson, nowMs) == LessonStatus::Ongoing; }

QString cardTitle(const Lesson& lesson) { return lessonName(lesson) + partSeparator() + lesson.className; }

QString untilText(const Lesson& lesson) { return dayText(texts::kUntil, {{QStringLiteral("time"), lesson.endTime}}); }

QString channelTag(const Lesson& lesson) {
    if (lesson.source != ClassSource::Channel) return {};
    // A blank or whitespace-only channel name falls back to the generic tag.
    if (lesson.channelName.trimmed().isEmpty()) return dayText(texts::kChannelTagAny);
    return dayText(texts::kChannelTag, {{QStringLiteral("channel"), lesson.channelName}});
}

QStringList whoLine(const Lesson& lesson) {
    switch (lesson.role) {
    case ClassRole::MainTeacher: return {dayText(texts::kYouTeach)};
    case ClassRole::Assistant: {
        QStringList parts{dayText(texts::kAssistant)};
        if (!lesson.teacherName.trimmed().isEmpty())
            parts << dayText(texts::kMainTeacher, {{QStringLiteral("name"), lesson.teacherName}});
        return parts;
    }
    case ClassRole::Student:
        // A student sees only the teacher's name, or nothing when it is blank.
        return lesson.teacherName.trimmed().isEmpty() ? QStringList() : QStringList{lesson.teacherName};
    case ClassRole::Unknown: break;
    }
    return {};
}

CardAction cardAction(const Lesson& lesson, qint64 nowMs, bool entering) {
    using Kind = CardAction::Kind;
    // The entry button decides first; session state is consulted only when it yields no button.
    const EntryButton button = entryButton(lesson, nowMs);
    switch (button.kind) {
    case EntryButton::Kind::Open:
        if (entering) return {Kind::Entering, dayText(texts::kEntering)};
        // Students get the plain enter label; every other role, Unknown included, gets the
        // check-and-enter label.
        return {Kind::Enter, dayText(lesson.role == ClassRole::Student ? texts::kEnter : texts::kEnterCheck)};
    case EntryButton::Kind::Locked:
        // The test cases show 30 s left as 1 minute and 60 minutes left still counting down; 75
        // minutes left shows the opening time.
        if (button.minutesLeft <= kCountdownMinutes)
            return {Kind::Locked, dayText(texts::kOpensIn, {{QStringLiteral("n"), QString::number(button.minutesLeft)}})};
        return {Kind::Locked, dayText(texts::kOpensAt, {{QStringLiteral("time"), button.opensAt}})};
    case EntryButton::Kind::None: break;
    }
    // Review is offered only for an ended session that has a session id; an ended session never
    // held has no action.
    if (lesson.entry.state == EntryState::Ended && !lesson.entry.sessionId.isEmpty())
        return {Kind::Review, dayText(texts::kViewBoard)};
    return {};
}

QString enterFailureText(const Lesson& lesson) {
    // Uses the same role split as the enter label, so the notice names the button the user
    // pressed.
    return dayText(lesson.role == ClassRole::Student ? texts::kEnterErrText : texts::kEnterCheckErrText);
}

} // namespace vl::day
