/*
 * Tests for the lesson JSON reader: full and sparse lesson objects, the fallback of instants to
 * the school clock, the enum names, and the two answer shapes. `json` parses literal fixtures.
 * `at` gives the expected instants on the fixtures' school day.
 */
#include "day/lesson_json.h"

#include "common/testing/qt_printers.h"
#include "day/day_test_lessons.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

using namespace vl::day;
using vl::day::testing::at;

QJsonObject json(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // EXPECT, not ASSERT: a malformed literal records a failure and yields an empty object, and
    // the test's later checks then fail as well.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

// Carries every field parseLesson reads, plus fields it ignores (status, __typename, teacher id).
// The three instants use different forms: a Z suffix, a +07:00 offset and Z with fractional
// seconds.
const char* const kFullLesson = R"({
  "subjectId": "sub-1", "subjectName": "Tiếng Anh", "className": "3A",
  "channelSessionId": "ch-9", "title": "Ôn tập giữa kỳ", "source": "CHANNEL", "channelName": "Kênh Sao",
  "date": "2026-09-28", "startTime": "19:00", "endTime": "19:40",
  "startsAt": "2026-09-28T12:00:00Z", "endsAt": "2026-09-28T19:40:00+07:00",
  "status": "UPCOMING", "role": "ASSISTANT", "linkSlug": "3a-anh",
  "teacher": {"id": "t1", "__typename": "RoomPerson", "fullName": "Trần Thị Mai"},
  "entry": {"state": "NOT_YET", "opensAt": "2026-09-28T11:50:00.000Z", "sessionId": null},
  "prepBoard": {"id": "b7", "__typename": "Board", "livePageCount": 3,
                "prepMaterials": {"ready": 2, "converting": 1, "failed": 4}}
})";

TEST(LessonJson, ReadsEveryField) {
    const std::optional<Lesson> l = parseLesson(json(kFullLesson));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->subjectId, "sub-1");
    EXPECT_EQ(l->subjectName, "Tiếng Anh");
    EXPECT_EQ(l->className, "3A");
    EXPECT_EQ(l->channelSessionId, "ch-9");
    EXPECT_EQ(l->title, "Ôn tập giữa kỳ");
    EXPECT_EQ(l->source, ClassSource::Channel);
    EXPECT_EQ(l->channelName, "Kênh Sao");
    EXPECT_EQ(l->date, "2026-09-28");
    EXPECT_EQ(l->startTime, "19:00");
    EXPECT_EQ(l->endTime, "19:40");
    // The server instants are checked against `at`, not against the 19:00 and 19:40 clock texts,
    // which happen to match here.
    EXPECT_EQ(l->startsAtMs, at(19, 0));
    EXPECT_EQ(l->endsAtMs, at(19, 40));
    EXPECT_EQ(l->role, ClassRole::Assistant);
    EXPECT_EQ(l->linkSlug, "3a-anh");
    EXPECT_EQ(l->teacherName, "Trần Thị Mai");
    EXPECT_EQ(l->entry.state, EntryState::NotYet);
    EXPECT_EQ(l->entry.opensAtMs, at(18, 50));
    // A JSON null sessionId reads as empty, as text() does for every non-string.
    EXPECT_TRUE(l->entry.sessionId.isEmpty());
    ASSERT_TRUE(l->prepBoard);
    EXPECT_EQ(l->prepBoard->id, "b7");
    EXPECT_EQ(l->prepBoard->livePageCount, 3);
    EXPECT_EQ(l->prepBoard->materials, (PrepMaterialCounts{2, 1, 4}));
}

TEST(LessonJson, MissingNullAndMistypedFieldsReadAsEmpty) {
    // Covers null strings, a number where text is expected (className 10), a string count ("3"),
    // null prepMaterials and a null teacher.
    const std::optional<Lesson> l = parseLesson(json(R"({
      "subjectId": "sub-2", "title": null, "channelSessionId": null, "channelName": null,
      "teacher": null, "prepBoard": {"id": "b1", "livePageCount": "3", "prepMaterials": null},
      "entry": {"state": "OPEN"}, "className": 10
    })"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->subjectId, "sub-2");
    EXPECT_TRUE(l->title.isEmpty());
    EXPECT_TRUE(l->channelSessionId.isEmpty());
    EXPECT_TRUE(l->className.isEmpty());
    EXPECT_TRUE(l->teacherName.isEmpty());
    // With no date and no instants, the clock fallback has nothing to read, so both stay empty.
    EXPECT_FALSE(l->startsAtMs);
    EXPECT_FALSE(l->endsAtMs);
    EXPECT_FALSE(l->entry.opensAtMs);
    EXPECT_EQ(l->entry.state, EntryState::Open);
    EXPECT_EQ(l->source, ClassSource::Unknown);
    EXPECT_EQ(l->role, ClassRole::Unknown);
    ASSERT_TRUE(l->prepBoard);
    EXPECT_EQ(l->prepBoard->livePageCount, 0);
    EXPECT_EQ(l->prepBoard->materials, PrepMaterialCounts{});

    // An empty object is still a lesson; only a non-object value gives nullopt.
    const std::optional<Lesson> bare = parseLesson(QJsonObject{});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->entry.state, EntryState::Unknown);
    EXPECT_FALSE(bare->prepBoard);
}

TEST(LessonJson, UnreadableInstantsFallBackToTheSchoolClock) {
    struct Case {
        const char* name;
        const char* startsAt;
        const char* endsAt;
        const char* startTime;
        const char* endTime;
        std::optional<qint64> start;
        std::optional<qint64> end;
    };
    const Case cases[] = {
        {"server instants win", "2026-09-28T12:00:00Z", "2026-09-28T12:40:00Z", "07:00", "07:40", at(19, 0), at(19, 40)},
        {"no zone", "2026-09-28T19:00:00", "", "19:00", "19:40", at(19, 0), at(19, 40)},
        {"garbage", "soon", "later", "08:05", "08:45", at(8, 5), at(8, 45)},
        {"across midnight", "", "", "23:30", "00:15", at(23, 30), at(24, 15)},
        {"bad clock too", "", "", "7pm", "25:00", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o{{"date", "2026-09-28"}, {"startsAt", c.startsAt}, {"endsAt", c.endsAt},
                      {"startTime", c.startTime}, {"endTime", c.endTime}};
        const std::optional<Lesson> l = parseLesson(o);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->startsAtMs, c.start);
        EXPECT_EQ(l->endsAtMs, c.end);
    }
}

TEST(LessonJson, EnumValues) {
    EXPECT_EQ(parseEntryState("OPEN"), EntryState::Open);
    EXPECT_EQ(parseEntryState("NOT_YET"), EntryState::NotYet);
    EXPECT_EQ(parseEntryState("ENDED"), EntryState::Ended);
    EXPECT_EQ(parseEntryState("NO_LESSON_TODAY"), EntryState::NoLessonToday);
    EXPECT_EQ(parseEntryState("ROOM_LOCKED"), EntryState::RoomLocked);
    EXPECT_EQ(parseEntryState("REMOVED"), EntryState::Removed);
    EXPECT_EQ(parseEntryState("open"), EntryState::Unknown);
    EXPECT_EQ(parseEntryState("PAUSED"), EntryState::Unknown);
    EXPECT_EQ(parseClassRole("MAIN_TEACHER"), ClassRole::MainTeacher);
    EXPECT_EQ(parseClassRole("ASSISTANT"), ClassRole::Assistant);
    EXPECT_EQ(parseClassRole("STUDENT"), ClassRole::Student);
    EXPECT_EQ(parseClassRole("OBSERVER"), ClassRole::Unknown);
    EXPECT_EQ(parseClassSource("SCHOOL"), ClassSource::School);
    EXPECT_EQ(parseClassSource("CHANNEL"), ClassSource::Channel);
    EXPECT_EQ(parseClassSource(""), ClassSource::Unknown);
}

TEST(LessonJson, MyDayAnswer) {
    const QJsonObject data = json(R"({"myDay": {"__typename": "MyDay", "date": "2026-09-28", "enrolled": true,
      "lessons": [{"subjectId": "a", "role": "MAIN_TEACHER"}, null, 7, {"subjectId": "b", "role": "TUTOR"}],
      "next": {"subjectId": "c", "date": "2026-09-30"}}})");
    const std::optional<MyDay> day = parseMyDayAnswer(data);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->date, "2026-09-28");
    EXPECT_TRUE(day->enrolled);
    ASSERT_EQ(day->lessons.size(), 2);
    EXPECT_EQ(day->lessons[0].subjectId, "a");
    EXPECT_EQ(day->lessons[1].subjectId, "b");
    EXPECT_EQ(day->lessons[1].role, ClassRole::Unknown);
    ASSERT_TRUE(day->next);
    EXPECT_EQ(day->next->subjectId, "c");

    // A null `lessons` gives an empty list and a missing `enrolled` gives false.
    const std::optional<MyDay> noNext = parseMyDay(json(R"({"date": "2026-09-28", "lessons": null, "next": null})"));
    ASSERT_TRUE(noNext);
    EXPECT_FALSE(noNext->enrolled);
    EXPECT_TRUE(noNext->lessons.isEmpty());
    EXPECT_FALSE(noNext->next);

    // A null myDay and a missing one both give nullopt.
    EXPECT_FALSE(parseMyDayAnswer(json(R"({"myDay": null})")));
    EXPECT_FALSE(parseMyDayAnswer(QJsonObject{}));
}

TEST(LessonJson, UpcomingDaysKeepAliasOrder) {
    // The keys are out of order on purpose. d2 is null and d8 lies past the range, so the result
    // is d1, d3 and d7 in alias order.
    const QJsonObject data = json(R"({
      "d3": {"date": "2026-10-01", "enrolled": true, "lessons": []},
      "d1": {"date": "2026-09-29", "enrolled": true, "lessons": [{"subjectId": "x"}]},
      "d2": null,
      "d8": {"date": "2026-10-06"},
      "d7": {"date": "2026-10-05", "enrolled": true, "lessons": []}
    })");
    const QList<MyDay> days = parseUpcomingDaysAnswer(data);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].date, "2026-09-29");
    EXPECT_EQ(days[0].lessons.size(), 1);
    EXPECT_EQ(days[1].date, "2026-10-01");
    EXPECT_EQ(days[2].date, "2026-10-05");
}

} // namespace
