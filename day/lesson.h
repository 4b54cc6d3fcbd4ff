#pragma once
// A planned class session of one day as My Day reads it, and the day it belongs to.
//
// Values only: the JSON reader (lesson_json.h) fills them, the helpers beside them decide what a
// card shows. Enum values the client does not know read as `Unknown`, so a newer server never
// hides a card.
#include <QList>
#include <QString>
#include <optional>

namespace vl::day {

enum class LessonStatus { Upcoming, Ongoing, Done };

enum class ClassRole { MainTeacher, Assistant, Student, Unknown };

enum class ClassSource { School, Channel, Unknown };

enum class EntryState { Open, NotYet, Ended, NoLessonToday, RoomLocked, Removed, Unknown };

struct PrepMaterialCounts {
    int ready = 0;
    int converting = 0;
    int failed = 0;

    int total() const { return ready + converting + failed; }
    bool operator==(const PrepMaterialCounts&) const = default;
};

struct PrepBoard {
    QString id;
    int livePageCount = 0;
    PrepMaterialCounts materials;
    bool operator==(const PrepBoard&) const = default;
};

struct LessonEntry {
    EntryState state = EntryState::Unknown;
    std::optional<qint64> opensAtMs;  // when entry opens; null from the server stays empty
    QString sessionId;                // the class session, once one exists
    bool operator==(const LessonEntry&) const = default;
};

struct Lesson {
    QString subjectId;
    QString subjectName;
    QString className;
    QString channelSessionId;  // empty unless a partner channel created the session
    QString title;             // a channel session's title, may be empty
    ClassSource source = ClassSource::Unknown;
    QString channelName;
    QString date;              // "YYYY-MM-DD", school time
    QString startTime;         // "HH:mm", shown as it comes
    QString endTime;
    std::optional<qint64> startsAtMs;  // instants used for every comparison
    std::optional<qint64> endsAtMs;
    ClassRole role = ClassRole::Unknown;
    QString linkSlug;
    QString teacherName;       // main teacher's full name, may be empty
    LessonEntry entry;
    std::optional<PrepBoard> prepBoard;
    bool operator==(const Lesson&) const = default;
};

struct MyDay {
    QString date;  // the server's "today" (or the day asked for), "YYYY-MM-DD"
    bool enrolled = false;
    QList<Lesson> lessons;
    std::optional<Lesson> next;
    bool operator==(const MyDay&) const = default;
};

// The name a lesson goes by: its title when not blank, else the subject's name.
QString lessonName(const Lesson& lesson);

// The key that tells cards apart for the entering and failure marks: the channel session when
// there is one, else the subject.
QString cardKey(const Lesson& lesson);

// Main teachers and assistants prepare lessons; students and unknown roles do not.
bool rolePrepares(ClassRole role);

} // namespace vl::day
