/*
 * Turns GraphQL answer objects into MyDay and Lesson values. The answer readers call parseMyDay,
 * which calls parseLesson for each lesson and for `next`. parseLesson reads fields through the
 * text, count and instant helpers and the enum parsers. Wrongly typed values become empty strings,
 * 0 or Unknown. A missing or unreadable instant is rebuilt by schoolInstant from the lesson's date
 * and clock text.
 */
#include "day/lesson_json.h"

#include "common/school_time.h"
#include "day/upcoming.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace vl::day {
namespace {

// Null, missing, numeric or object values all read as an empty QString.
QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Non-numbers read as 0, and negative counts are clamped to 0; a string "3" gives 0, and -2 gives
// 0.
int count(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? qMax(0, v.toInt()) : 0;
}

// The server's instant, or the school clock time of the lesson's day when the instant is missing
// or unreadable.
std::optional<qint64> instant(const QJsonObject& o, const char* key, const QString& date, const QString& clock) {
    // A server instant that parses always wins; the clock text is used only when it does not.
    if (auto ms = parseServerTime(text(o, key))) return ms;
    return schoolInstant(date, clock);
}

PrepBoard parsePrepBoard(const QJsonObject& o) {
    PrepBoard board;
    board.id = text(o, "id");
    board.livePageCount = count(o, "livePageCount");
    // A missing or null prepMaterials gives an empty object, so all three counts read 0.
    const QJsonObject m = o.value(QLatin1String("prepMaterials")).toObject();
    board.materials = {count(m, "ready"), count(m, "converting"), count(m, "failed")};
    return board;
}

} // namespace

ClassRole parseClassRole(const QString& value) {
    if (value == QLatin1String("MAIN_TEACHER")) return ClassRole::MainTeacher;
    if (value == QLatin1String("ASSISTANT")) return ClassRole::Assistant;
    if (value == QLatin1String("STUDENT")) return ClassRole::Student;
    return ClassRole::Unknown;
}

ClassSource parseClassSource(const QString& value) {
    if (value == QLatin1String("SCHOOL")) return ClassSource::School;
    if (value == QLatin1String("CHANNEL")) return ClassSource::Channel;
    return ClassSource::Unknown;
}

EntryState parseEntryState(const QString& value) {
    static const struct {
        const char* name;
        EntryState state;
    } kStates[] = {
        {"OPEN", EntryState::Open},           {"NOT_YET", EntryState::NotYet},
        {"ENDED", EntryState::Ended},         {"NO_LESSON_TODAY", EntryState::NoLessonToday},
        {"ROOM_LOCKED", EntryState::RoomLocked}, {"REMOVED", EntryState::Removed},
    };
    // Matching is exact and case-sensitive: "open" gives Unknown, not Open.
    for (const auto& s : kStates)
        if (value == QLatin1String(s.name)) return s.state;
    return EntryState::Unknown;
}

std::optional<qint64> schoolInstant(const QString& date, const QString& clock) {
    // The pattern takes a one- or two-digit hour and exactly two minute digits, so "7:05" passes
    // and "7pm" fails. "25:00" passes the pattern and is rejected by the range check below.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2}):(\d{2})$)"));
    const QRegularExpressionMatch m = re.match(clock);
    if (!m.hasMatch()) return std::nullopt;
    const int hour = m.captured(1).toInt(), minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59) return std::nullopt;
    const std::optional<qint64> dayStart = schoolDayStartMs(date);
    if (!dayStart) return std::nullopt;
    // For "08:05" this is the day's start plus (8·60+5) = 485 minutes.
    return *dayStart + (hour * 60LL + minute) * kMsPerMinute;
}

std::optional<Lesson> parseLesson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    Lesson l;
    l.subjectId = text(o, "subjectId");
    l.subjectName = text(o, "subjectName");
    l.className = text(o, "className");
    l.channelSessionId = text(o, "channelSessionId");
    l.title = text(o, "title");
    l.source = parseClassSource(text(o, "source"));
    l.channelName = text(o, "channelName");
    l.date = text(o, "date");
    l.startTime = text(o, "startTime");
    l.endTime = text(o, "endTime");
    l.startsAtMs = instant(o, "startsAt", l.date, l.startTime);
    l.endsAtMs = instant(o, "endsAt", l.date, l.endTime);
    // A fallback end before the start is the next day's clock time (a session across midnight).
    if (l.startsAtMs && l.endsAtMs && *l.endsAtMs < *l.startsAtMs && !parseServerTime(text(o, "endsAt")))
        *l.endsAtMs += kMsPerDay;
    l.role = parseClassRole(text(o, "role"));
    l.linkSlug = text(o, "linkSlug");
    l.teacherName = text(o.value(QLatin1String("teacher")).toObject(), "fullName");

    // A missing entry object reads as an Unknown state, with no opening instant and no session id.
    const QJsonObject entry = o.value(QLatin1String("entry")).toObject();
    l.entry.state = parseEntryState(text(entry, "state"));
    l.entry.opensAtMs = parseServerTime(text(entry, "opensAt"));
    l.entry.sessionId = text(entry, "sessionId");

    const QJsonValue prep = o.value(QLatin1String("prepBoard"));
    // A null or non-object prepBoard leaves the optional empty, which is different from a board
    // with zero counts.
    if (prep.isObject()) l.prepBoard = parsePrepBoard(prep.toObject());
    return l;
}

std::optional<MyDay> parseMyDay(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    MyDay day;
    day.date = text(o, "date");
    // A missing or non-boolean `enrolled` reads as false.
    day.enrolled = o.value(QLatin1String("enrolled")).toBool(false);
    // A missing or null `lessons` gives an empty array; items that are not objects are skipped
    // without error.
    for (const QJsonValue& item : o.value(QLatin1String("lessons")).toArray())
        if (auto lesson = parseLesson(item)) day.lessons.append(std::move(*lesson));
    day.next = parseLesson(o.value(QLatin1String("next")));
    return day;
}

std::optional<MyDay> parseMyDayAnswer(const QJsonObject& data) { return parseMyDay(data.value(QLatin1String("myDay"))); }

QList<MyDay> parseUpcomingDaysAnswer(const QJsonObject& data) {
    QList<MyDay> days;
    // Days are read by alias number, d1 up to kUpcomingDays, whatever order the JSON keys come in.
    // Null or missing aliases are skipped, and keys past the range are never read.
    for (int i = 1; i <= kUpcomingDays; ++i)
        if (auto day = parseMyDay(data.value(QStringLiteral("d%1").arg(i)))) days.append(std::move(*day));
    return days;
}

} // namespace vl::day
