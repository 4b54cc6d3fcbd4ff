/*
 * Sorts cards by display status rank, then start instant, then class and subject names through
 * compareVietnamese, and finally cardKey. stable_sort uses cardBefore with one fixed nowMs, so
 * every pair is judged at the same instant.
 */
#include "day/card_order.h"

#include "common/name_order.h"
#include "day/lesson_state.h"

#include <algorithm>

namespace vl::day {
namespace {

int rank(LessonStatus status) {
    switch (status) {
    case LessonStatus::Ongoing: return 0;
    case LessonStatus::Upcoming: return 1;
    case LessonStatus::Done: return 2;
    }
    // Reached only for a value outside the listed states, which then sorts with the done cards.
    return 2;
}

// <0, 0 or >0; a missing start comes after any known one.
int compareStarts(const std::optional<qint64>& a, const std::optional<qint64>& b) {
    if (a && b) return *a < *b ? -1 : (*a > *b ? 1 : 0);
    // a missing and b known gives 1 − 0 = 1, so a goes after; both missing gives 0, and the next
    // key decides.
    return int(!a) - int(!b);
}

} // namespace

bool cardBefore(const Lesson& a, const Lesson& b, qint64 nowMs) {
    // A nonzero difference decides; zero falls through to the next key.
    if (int r = rank(displayStatus(a, nowMs)) - rank(displayStatus(b, nowMs))) return r < 0;
    if (int r = compareStarts(a.startsAtMs, b.startsAtMs)) return r < 0;
    if (int r = compareVietnamese(a.className, b.className)) return r < 0;
    if (int r = compareVietnamese(a.subjectName, b.subjectName)) return r < 0;
    return QString::compare(cardKey(a), cardKey(b)) < 0;
}

QList<Lesson> orderedCards(QList<Lesson> lessons, qint64 nowMs) {
    std::stable_sort(lessons.begin(), lessons.end(),
                     [nowMs](const Lesson& a, const Lesson& b) { return cardBefore(a, b, nowMs); });
    return lessons;
}

} // namespace vl::day
