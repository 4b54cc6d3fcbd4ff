/*
 * Chooses what My Day's body shows from the read state, and fills the heading sentence and
 * greeting above it from the text table through dayText.
 */
#include "day/my_day_heading.h"

#include "common/person_names.h"
#include "day/day_words.h"
#include "day/my_day_texts.h"

namespace vl::day {

MyDayBody myDayBody(const MyDayBodyInput& input) {
    // With no day, a read in flight or no failure means loading; error only when the last read
    // failed and nothing is in flight. A kept day outranks any error.
    if (!input.day) return input.loading || !input.failed ? MyDayBody::Loading : MyDayBody::Error;
    if (input.parentAccount) return MyDayBody::Parent;
    if (!input.day->enrolled) return MyDayBody::NotEnrolled;
    if (input.day->lessons.isEmpty()) return MyDayBody::Empty;
    return MyDayBody::Lessons;
}

QString headingSentence(MyDayBody body, const QString& today, int lessonCount) {
    const QString todayWords = todayText(today);
    switch (body) {
    case MyDayBody::Loading: return dayText(texts::kLoading, {{QStringLiteral("today"), todayWords}});
    case MyDayBody::Lessons:
        return dayText(texts::kCount, {{QStringLiteral("today"), todayWords},
                                       {QStringLiteral("count"), QString::number(lessonCount)}});
    default: return todayWords + QLatin1Char('.');
    }
}

QString greeting(const QString& fullName) {
    return dayText(texts::kHello, {{QStringLiteral("name"), givenName(fullName, NameKind::Adult)}});
}

} // namespace vl::day
