#pragma once
// The words of one class card: state pill, title, channel tag, who line, main action, failure.
#include "day/lesson.h"

#include <QString>
#include <QStringList>

namespace vl::day {

// "Đang học", "Sắp bắt đầu", "Đã học xong"; "Không diễn ra" for a channel session that ended
// without anybody opening it (no session).
QString statePill(const Lesson& lesson, qint64 nowMs);

// True when the pill marks the card live (the highlighted look).
bool isLive(const Lesson& lesson, qint64 nowMs);

// "Tiếng Anh · 3A".
QString cardTitle(const Lesson& lesson);

// "đến 19:40" under the start time.
QString untilText(const Lesson& lesson);

// "Do {{channel}} tạo" for a channel session ("Do đối tác tạo" without a channel name); empty
// for other classes.
QString channelTag(const Lesson& lesson);

// Main teacher: "Bạn dạy". Assistant: "Trợ giảng" and, when known, "Giáo viên chính: …".
// Student: the teacher's name. Unknown role: nothing.
QStringList whoLine(const Lesson& lesson);

struct CardAction {
    enum class Kind { None, Enter, Entering, Locked, Review };
    Kind kind = Kind::None;
    QString label;
    bool operator==(const CardAction&) const = default;
};

// The card's one main action at `nowMs`: enter (or its sending state while `entering`), a locked
// button counting down ("Còn 12 phút" up to an hour, else "Mở lúc 18:45"), the review of an
// ended session that was held, or nothing.
CardAction cardAction(const Lesson& lesson, qint64 nowMs, bool entering = false);

// The text of the enter-failure notice; its title is texts::kEnterErrTitle.
QString enterFailureText(const Lesson& lesson);

} // namespace vl::day
