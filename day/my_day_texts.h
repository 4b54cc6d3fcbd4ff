#pragma once
// Display texts of My Day and of the helpers shared with lesson preparation and the flash banner.
//
// Each text carries the key it will have in the application's text table, so moving these into
// the table later only changes dayText(). Placeholders are `{{name}}`, filled by dayText().
#include <QHash>
#include <QString>
#include <QStringView>

namespace vl::day {

struct DayText {
    const char* key;
    QStringView vi;
};

// The text filled with `params` (placeholders without a value stay as written).
QString dayText(const DayText& text, const QHash<QString, QString>& params = {});

namespace texts {

// Heading.
inline constexpr DayText kHello{"s18.hello", u"Chào {{name}}!"};
inline constexpr DayText kToday{"s18.today", u"Hôm nay {{weekday}}, {{date}}"};
inline constexpr DayText kCount{"s18.count", u"{{today}} — bạn có {{count}} buổi học."};
inline constexpr DayText kLoading{"s18.loading", u"{{today}} — đang tải lịch học…"};
inline constexpr DayText kNext{"s18.next", u"Buổi tiếp theo: {{when}}"};
inline constexpr DayText kNoUpcoming{"s18.noUpcoming", u"Chưa có buổi nào sắp tới."};

// Weekdays, Sunday first, as QDate numbers them modulo 7.
inline constexpr DayText kWeekdays[7] = {
    {"starNextDow0", u"Chủ nhật"}, {"starNextDow1", u"Thứ Hai"}, {"starNextDow2", u"Thứ Ba"},
    {"starNextDow3", u"Thứ Tư"},   {"starNextDow4", u"Thứ Năm"}, {"starNextDow5", u"Thứ Sáu"},
    {"starNextDow6", u"Thứ Bảy"},
};

// Next-lesson sentence.
inline constexpr DayText kNextTomorrow{"s18.nextTomorrow", u"ngày mai ({{day}})"};
inline constexpr DayText kNextDayAfter{"s18.nextDayAfter", u"ngày kia ({{day}})"};
inline constexpr DayText kNextWhen{"s18.nextWhen", u"{{day}} lúc {{time}} — {{name}} · {{className}}"};

// Class card.
inline constexpr DayText kUntil{"s18.until", u"đến {{time}}"};
inline constexpr DayText kLive{"s18.live", u"Đang học"};
inline constexpr DayText kSoon{"s18.soon", u"Sắp bắt đầu"};
inline constexpr DayText kDone{"s18.done", u"Đã học xong"};
inline constexpr DayText kNotHeld{"s18.notHeld", u"Không diễn ra"};
inline constexpr DayText kChannelTag{"s18.channelTag", u"Do {{channel}} tạo"};
inline constexpr DayText kChannelTagAny{"s18.channelTagAny", u"Do đối tác tạo"};
inline constexpr DayText kYouTeach{"s18.youTeach", u"Bạn dạy"};
inline constexpr DayText kAssistant{"s18.assistant", u"Trợ giảng"};
inline constexpr DayText kMainTeacher{"s18.mainTeacher", u"Giáo viên chính: {{name}}"};
inline constexpr DayText kEnterCheck{"s18.enterCheck", u"Kiểm tra và vào lớp"};
inline constexpr DayText kEnter{"s18.enter", u"Vào lớp"};
inline constexpr DayText kEntering{"s18.entering", u"Đang vào lớp…"};
inline constexpr DayText kOpensIn{"s18.opensIn", u"Còn {{n}} phút"};
inline constexpr DayText kOpensAt{"s18.opensAt", u"Mở lúc {{time}}"};
inline constexpr DayText kViewBoard{"s18.viewBoard", u"Xem lại buổi học"};
inline constexpr DayText kEnterErrTitle{"s18.enterErrTitle", u"Chưa vào được lớp"};
inline constexpr DayText kEnterCheckErrText{"s18.enterCheckErrText", u"Kiểm tra mạng rồi bấm Kiểm tra và vào lớp lại."};
inline constexpr DayText kEnterErrText{"s18.enterErrText", u"Kiểm tra mạng rồi bấm Vào lớp lại."};

// Preparation foot.
inline constexpr DayText kPrepLessonBtn{"s18.prepLessonBtn", u"Soạn trước giờ"};
inline constexpr DayText kPrepShared{"s18.prepShared", u"Dùng chung phần soạn với buổi {{time}}"};
inline constexpr DayText kPrepMatFailed{"s18.prepMatFailed", u"{{n}} học liệu chưa chuyển được"};
inline constexpr DayText kPrepMatConverting{"s18.prepMatConverting", u"Đang chuẩn bị {{n}} học liệu…"};
inline constexpr DayText kPrepMatReady{"s18.prepMatReady", u"{{n}} học liệu sẵn sàng"};
inline constexpr DayText kPrepCountsMat{"prepCountsMat", u"{{n}} học liệu"};
inline constexpr DayText kPrepCountsAct{"prepCountsAct", u"{{n}} hoạt động đã soạn"};

// Upcoming block.
inline constexpr DayText kUpcoming{"s18.upcoming", u"Buổi sắp tới"};
inline constexpr DayText kUpcomingCount{"s18.upcomingCount", u"· {{n}} buổi"};
inline constexpr DayText kUpcomingNext{"s18.upcomingNext", u"Buổi gần nhất: {{day}} · {{time}} · {{name}}"};

} // namespace texts

// Joins the parts of one line ("Tiếng Anh · 3A").
inline QString partSeparator() { return QStringLiteral(" · "); }

} // namespace vl::day
