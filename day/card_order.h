#pragma once
// The order of today's cards: live first, then coming, then done; within a state by the start
// instant, then class name and subject name in Vietnamese order with numbers by value ("3A"
// before "10A"). Never the server's order: full ties fall back to the card key.
#include "day/lesson.h"

#include <QList>

namespace vl::day {

// True when `a` comes before `b` at `nowMs`. A lesson without a start instant sorts after the
// others of its state.
bool cardBefore(const Lesson& a, const Lesson& b, qint64 nowMs);

QList<Lesson> orderedCards(QList<Lesson> lessons, qint64 nowMs);

} // namespace vl::day
