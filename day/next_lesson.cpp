/*
 * Words the next lesson: the day label, wrapped for tomorrow or the day after, goes into the
 * kNextWhen text with time, lesson name and class; nextLessonLine frames it.
 */
#include "day/next_lesson.h"

#include "day/day_words.h"
#include "day/my_day_texts.h"

namespace vl::day {

QString nextLessonSentence(const Lesson& lesson, const QString& today) {
    const QString label = dayLabel(lesson.date);
    QString day = label;
    // A date daysBetween cannot read counts as 0, like today; any gap but 1 or 2, such as 3 for
    // 2026-10-01, shows the label alone.
    switch (daysBetween(today, lesson.date).value_or(0)) {
    case 1: day = dayText(texts::kNextTomorrow, {{QStringLiteral("day"), label}}); break;
    case 2: day = dayText(texts::kNextDayAfter, {{QStringLiteral("day"), label}}); break;
    default: break;
    }
    const QString sentence = dayText(texts::kNextWhen, {{QStringLiteral("day"), day},
                                                        {QStringLiteral("time"), lesson.startTime},
                                                        {QStringLiteral("name"), lessonName(lesson)},
                                                        {QStringLiteral("className"), lesson.className}});
    // A lesson without a readable date still names its time and class ("lúc 19:00 — …").
    qsizetype lead = 0;
    while (lead < sentence.size() && sentence.at(lead).isSpace()) ++lead;
    return sentence.mid(lead);
}

QString nextLessonLine(const std::optional<Lesson>& next, const QString& today) {
    if (!next) return dayText(texts::kNoUpcoming);
    return dayText(texts::kNext, {{QStringLiteral("when"), nextLessonSentence(*next, today)}});
}

} // namespace vl::day
