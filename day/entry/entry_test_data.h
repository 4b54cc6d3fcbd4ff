/*
 * Builds canned JSON answers for the room check's and the room's tests: a room person, a roomEntry
 * reply whose state and next slot the test picks, and joinClassSession replies whose outcome and
 * fields the test can override. Times come from the shared fixture's at() and iso(), so they line
 * up with its clock.
 */
#pragma once
// Answers of the school for the room check's and the room's tests.
#include "day/my_day/my_day_test_fixture.h"

#include <QJsonObject>
#include <QString>

namespace vl::day::testing {

inline const QString kSubject = QStringLiteral("subj-en-3a");
inline const QString kMediaToken = QStringLiteral("media-token-secret");

inline QJsonObject person(const QString& id, const QString& name) {
    return {{"id", id}, {"__typename", "RoomPerson"}, {"fullName", name}, {"givenName", name},
            {"locked", false}, {"gender", QJsonValue::Null}};
}

inline QJsonObject entryData(const QString& state, const QJsonValue& next = QJsonValue::Null) {
    // The class opens at(18, 45), fifteen minutes before it starts at(19, 0), and lasts forty
    // minutes; every field of the entry is present, most of them as null.
    return {{"roomEntry",
             QJsonObject{{"state", state}, {"role", "MAIN_TEACHER"}, {"subjectId", kSubject}, {"subjectName", "Tiếng Anh"},
                         {"className", "3A"}, {"language", "VI"}, {"teacher", person("t-1", "Trần Thị Mai")},
                         {"assistant", QJsonValue::Null}, {"startsAt", iso(at(19, 0))}, {"endsAt", iso(at(19, 40))},
                         {"opensAt", iso(at(18, 45))}, {"session", QJsonValue::Null}, {"next", next},
                         {"teacherPresent", false}, {"link", QJsonValue::Null}, {"boardUiLevel", QJsonValue::Null},
                         {"boardUiLevelByGrade", QJsonValue::Null}, {"boardUiLevelOverridden", false},
                         {"grade", QJsonValue::Null}, {"gradeHint", QJsonValue::Null}, {"subjectFamily", QJsonValue::Null}}}};
}

inline QJsonObject joinData(const QString& outcome, const QJsonObject& extra = {}) {
    QJsonObject answer{{"outcome", outcome}, {"token", QJsonValue::Null}, {"session", QJsonValue::Null},
                       {"role", "MAIN_TEACHER"}, {"otherDeviceLabel", QJsonValue::Null}, {"canSwitch", true},
                       {"opensAt", QJsonValue::Null}};
    // QJsonObject::insert replaces an existing key, so each key in extra overrides the default
    // above, as tokenData does for token and session.
    for (auto it = extra.begin(); it != extra.end(); ++it) answer.insert(it.key(), it.value());
    return {{"joinClassSession", answer}};
}

// A TOKEN outcome that carries a media token block and a session object.
inline QJsonObject tokenData() {
    return joinData("TOKEN", {{"token", QJsonObject{{"livekitUrl", "wss://media.example/room"}, {"token", kMediaToken},
                                                    {"participantId", "p-1"}, {"room", "r-1"}, {"startMuted", false}}},
                              {"session", QJsonObject{{"id", "ses-1"}, {"__typename", "ClassSession"}}}});
}

} // namespace vl::day::testing
