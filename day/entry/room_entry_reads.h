#pragma once
// What the room check reads from a `roomEntry` answer: the class's name, its header lines, and
// the flash My Day shows when the class is not open.
#include "app/frame/app_store.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace vl {
class TextTable;
}

namespace vl::day {

// The variables naming a subject's class for the room entry and the join: the subject, and the
// card session the window picked for it (`storedCardSession` is the window storage's value).
QJsonObject entryVariables(const QVariant& storedCardSession, const QString& subjectId);

// "Tiếng Anh · 3A" (the subject alone when the class has no name).
QString entrySubject(const QJsonObject& entry);

// "19:00 – 19:40" in the school's zone: the session's times, else the entry's; empty when unread.
QString entryTimes(const QJsonObject& entry);

// The flash of an entry that is not open: not yet (with its opening time), ended or no lesson
// today (each with the next session when there is one). `today` is the school day "YYYY-MM-DD".
frame::Flash entryFlash(const TextTable& texts, const QJsonObject& entry, const QString& today);

// A flash made of one text.
frame::Flash textFlash(const QString& title);

} // namespace vl::day
