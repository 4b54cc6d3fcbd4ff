#pragma once
// What the body of My Day shows, and the greeting and sentence above it.
#include "day/lesson.h"

#include <QString>

namespace vl::day {

enum class MyDayBody { Loading, Error, Parent, NotEnrolled, Empty, Lessons };

struct MyDayBodyInput {
    bool loading = false;         // a read is in flight
    bool failed = false;          // the last read failed
    bool parentAccount = false;   // the account kind is PARENT
    const MyDay* day = nullptr;   // the last day read, if any
};

// First match wins: first load, error without data, parent account, not enrolled, no lessons
// today, lessons. Without data and without an error the screen is still loading.
MyDayBody myDayBody(const MyDayBodyInput& input);

// "Hôm nay thứ Hai, 28/9 — bạn có 3 buổi học." with lessons, "… — đang tải lịch học…" while
// loading, else today's words and a full stop.
QString headingSentence(MyDayBody body, const QString& today, int lessonCount);

// "Chào Mai!" with the last word of the full name.
QString greeting(const QString& fullName);

} // namespace vl::day
