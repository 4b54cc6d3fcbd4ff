#pragma once
// Display texts of My Day and of the helpers shared with lesson preparation and the flash banner.
//
// Each text is a key of the application's text table (text/tables/app_vi.json), where every
// screen's Vietnamese text lives. Placeholders are `{{name}}`, filled by dayText().
#include <QHash>
#include <QString>
#include <QStringView>

namespace vl::day {

struct DayText {
    const char* key;
};

// The text filled with `params` (placeholders without a value stay as written).
QString dayText(const DayText& text, const QHash<QString, QString>& params = {});

namespace texts {

// Heading.
inline constexpr DayText kHello{"s18.hello"};
inline constexpr DayText kToday{"s18.today"};
inline constexpr DayText kCount{"s18.count"};
inline constexpr DayText kLoading{"s18.loading"};
inline constexpr DayText kNext{"s18.next"};
inline constexpr DayText kNoUpcoming{"s18.noUpcoming"};

// Weekdays, Sunday first, as QDate numbers them modulo 7.
inline constexpr DayText kWeekdays[7] = {
    {"starNextDow0"}, {"starNextDow1"}, {"starNextDow2"},
    {"starNextDow3"},   {"starNextDow4"}, {"starNextDow5"},
    {"starNextDow6"},
};

// Next-lesson sentence.
inline constexpr DayText kNextTomorrow{"s18.nextTomorrow"};
inline constexpr DayText kNextDayAfter{"s18.nextDayAfter"};
inline constexpr DayText kNextWhen{"s18.nextWhen"};

// Class card.
inline constexpr DayText kUntil{"s18.until"};
inline constexpr DayText kLive{"s18.live"};
inline constexpr DayText kSoon{"s18.soon"};
inline constexpr DayText kDone{"s18.done"};
inline constexpr DayText kNotHeld{"s18.notHeld"};
inline constexpr DayText kChannelTag{"s18.channelTag"};
inline constexpr DayText kChannelTagAny{"s18.channelTagAny"};
inline constexpr DayText kYouTeach{"s18.youTeach"};
inline constexpr DayText kAssistant{"s18.assistant"};
inline constexpr DayText kMainTeacher{"s18.mainTeacher"};
inline constexpr DayText kEnterCheck{"s18.enterCheck"};
inline constexpr DayText kEnter{"s18.enter"};
inline constexpr DayText kEntering{"s18.entering"};
inline constexpr DayText kOpensIn{"s18.opensIn"};
inline constexpr DayText kOpensAt{"s18.opensAt"};
inline constexpr DayText kViewBoard{"s18.viewBoard"};
inline constexpr DayText kEnterErrTitle{"s18.enterErrTitle"};
inline constexpr DayText kEnterCheckErrText{"s18.enterCheckErrText"};
inline constexpr DayText kEnterErrText{"s18.enterErrText"};

// Preparation foot.
inline constexpr DayText kPrepLessonBtn{"s18.prepLessonBtn"};
inline constexpr DayText kPrepShared{"s18.prepShared"};
inline constexpr DayText kPrepMatFailed{"s18.prepMatFailed"};
inline constexpr DayText kPrepMatConverting{"s18.prepMatConverting"};
inline constexpr DayText kPrepMatReady{"s18.prepMatReady"};
inline constexpr DayText kPrepCountsMat{"prepCountsMat"};
inline constexpr DayText kPrepCountsAct{"prepCountsAct"};

// Upcoming block.
inline constexpr DayText kUpcoming{"s18.upcoming"};
inline constexpr DayText kUpcomingCount{"s18.upcomingCount"};
inline constexpr DayText kUpcomingNext{"s18.upcomingNext"};

} // namespace texts

// Joins the parts of one line ("Tiếng Anh · 3A").
inline QString partSeparator() { return QStringLiteral(" · "); }

} // namespace vl::day
