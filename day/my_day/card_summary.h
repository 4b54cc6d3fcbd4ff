#pragma once
// What an ended session's record says on My Day: the summary line of a teacher's card, the star
// badge of a student's card, the sentence the ended flash adds, and how a card reads its record.
#include "app/api/cache/fetch_policy.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl {
class TextTable;
}

namespace vl::day {

// How often a record that is still being built is read again (an ended card, the ended flash).
inline constexpr qint64 kBuildingPollMs = 3000;

// The record of a session as the staff see it (`sessionRecord` of ClassroomSessionCardSummary).
struct SessionRecordSummary {
    QString status;              // BUILDING, COMPLETED, ABNORMAL, NOT_STARTED
    bool hasSummary = false;     // the server withholds the counts while it builds the record
    int totalStudents = 0;
    int present = 0;
    int starsTotal = 0;          // null reads as 0
    int rosterTotal = 0;
    bool operator==(const SessionRecordSummary&) const = default;
};

// The account's own record (`mySessionRecord` of ClassroomMyCardSummary).
struct MySessionRecord {
    QString status;
    int starsTotal = 0;
    bool participated = false;
    bool operator==(const MySessionRecord&) const = default;
};

// The `data` of each read; nullopt when the record is absent.
std::optional<SessionRecordSummary> parseSessionCardSummary(const QJsonObject& data);
std::optional<MySessionRecord> parseMyCardSummary(const QJsonObject& data);

// Only a record that is still being built is treated specially.
bool recordBuilding(const QString& status);

// True when `data`, an answer of a card's record read (the account's own record when
// `ownRecord`), holds a record that is still being built.
bool answerBuilding(const QJsonObject& data, bool ownRecord);

// A card decides once how it reads its record: from the cache alone when the cache already holds
// a record that is no longer building (an ended, built record does not change), else from the
// cache and the network. `cached` is the cache's answer to the read, if any.
api::cache::FetchPolicy summaryReadPolicy(const std::optional<QJsonObject>& cached, bool ownRecord);

struct SummaryLine {
    enum class State { Hidden, Building, Ready };
    State state = State::Hidden;
    QString text;
    bool operator==(const SummaryLine&) const = default;
};

// A teacher's ended card: nothing after an error without data; "Đang tổng hợp…" before data or
// while building; else "Tham gia 18/20 · 7 sao" (the roster's total when known, else the
// students').
SummaryLine teacherSummaryLine(const std::optional<SessionRecordSummary>& record, bool failed, const TextTable& texts);

struct StarBadge {
    QString text;   // "★ 3"; empty: no badge
    QString label;  // read aloud: "Bạn được 3 sao"
    bool operator==(const StarBadge&) const = default;
};

// A student's card: a badge only for a built record the account took part in with a star or more.
StarBadge studentBadge(const std::optional<MySessionRecord>& record, const TextTable& texts);

// What the ended flash adds after its text once the record is built: "Tham gia 18/20 · 7 sao."
// (with the quiz whose results were kept, when named); empty while there is nothing to say.
QString flashSummaryText(const std::optional<SessionRecordSummary>& record, const std::optional<QString>& quizTitle,
                         const TextTable& texts);

} // namespace vl::day
