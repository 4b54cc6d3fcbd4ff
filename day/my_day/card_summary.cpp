/*
 * Parses record answers into summary structs and turns them into card texts through the text
 * table. An answer's header status decides whether the record is still being built. That status
 * also picks the fetch policy of a new read and drives the polling in the card reads. Teacher
 * cards get a summary line, student cards a star badge, and the ended-lesson flash gets its own
 * summary text.
 */
#include "day/my_day/card_summary.h"

#include "text/text_table.h"

namespace vl::day {
namespace {

// A missing or non-number field gives 0, and a negative count is raised to 0.
int number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? qMax(0, v.toInt()) : 0;
}

// A record without a header or a status gives an empty string.
QString headerStatus(const QJsonObject& record) {
    return record.value(QLatin1String("header")).toObject().value(QLatin1String("status")).toString();
}

// The record's status in an answer; null when the answer holds no record.
QString answerStatus(const QJsonObject& data, bool ownRecord) {
    // The student's own record and the session's record sit under different keys of the answer.
    const QJsonValue record = data.value(QLatin1String(ownRecord ? "mySessionRecord" : "sessionRecord"));
    return record.isObject() ? headerStatus(record.toObject()) : QString();
}

bool recordBuilt(const std::optional<QJsonObject>& cached, bool ownRecord) {
    if (!cached) return false;
    const QString status = answerStatus(*cached, ownRecord);
    // A record counts as built only when it has a status and that status is not BUILDING. A
    // missing cache entry or an answer with no record is therefore not built.
    return !status.isEmpty() && !recordBuilding(status);
}

} // namespace

// When the record has no summary object, hasSummary stays false and the counts stay at their
// defaults. The line built from it then shows nothing.
std::optional<SessionRecordSummary> parseSessionCardSummary(const QJsonObject& data) {
    const QJsonValue value = data.value(QLatin1String("sessionRecord"));
    if (!value.isObject()) return std::nullopt;
    const QJsonObject record = value.toObject();
    SessionRecordSummary out;
    out.status = headerStatus(record);
    const QJsonValue summary = record.value(QLatin1String("summary"));
    if (summary.isObject()) {
        const QJsonObject s = summary.toObject();
        out.hasSummary = true;
        out.totalStudents = number(s, "totalStudents");
        out.present = number(s, "present");
        out.starsTotal = number(s, "starsTotal");
        out.rosterTotal = number(s, "rosterTotal");
    }
    return out;
}

std::optional<MySessionRecord> parseMyCardSummary(const QJsonObject& data) {
    const QJsonValue value = data.value(QLatin1String("mySessionRecord"));
    if (!value.isObject()) return std::nullopt;
    const QJsonObject record = value.toObject();
    // A missing participated flag reads as false, which hides the badge.
    return MySessionRecord{headerStatus(record), number(record, "starsTotal"),
                           record.value(QLatin1String("participated")).toBool(false)};
}

bool recordBuilding(const QString& status) { return status == QLatin1String("BUILDING"); }

bool answerBuilding(const QJsonObject& data, bool ownRecord) { return recordBuilding(answerStatus(data, ownRecord)); }

// A cached record with status READY is read from the cache only. A missing, record-less or
// BUILDING cache entry also goes to the network.
api::cache::FetchPolicy summaryReadPolicy(const std::optional<QJsonObject>& cached, bool ownRecord) {
    return recordBuilt(cached, ownRecord) ? api::cache::FetchPolicy::CacheOnly : api::cache::FetchPolicy::CacheAndNetwork;
}

SummaryLine teacherSummaryLine(const std::optional<SessionRecordSummary>& record, bool failed, const TextTable& texts) {
    using State = SummaryLine::State;
    // With no record, a failed read hides the line, and otherwise the line shows Building while
    // the answer is still awaited.
    if (!record) return failed ? SummaryLine{} : SummaryLine{State::Building, texts.t(QStringLiteral("s18.summaryBuilding"))};
    if (recordBuilding(record->status)) return {State::Building, texts.t(QStringLiteral("s18.summaryBuilding"))};
    // A built record without counts has nothing to say.
    if (!record->hasSummary) return {};
    // The roster total is used unless it is 0. For example, with rosterTotal 0 and totalStudents
    // 24, the total shown is 24.
    const int total = record->rosterTotal != 0 ? record->rosterTotal : record->totalStudents;
    return {State::Ready, texts.t(QStringLiteral("s18.summaryTeacher"), {{QStringLiteral("present"), record->present},
                                                                           {QStringLiteral("total"), total},
                                                                           {QStringLiteral("stars"), record->starsTotal}})};
}

StarBadge studentBadge(const std::optional<MySessionRecord>& record, const TextTable& texts) {
    if (!record || recordBuilding(record->status) || record->status.isEmpty()) return {};
    // The badge shows only for a built record of a student who took part and earned at least one
    // star. With 3 stars the text is "★ 3".
    if (!record->participated || record->starsTotal < 1) return {};
    const QString n = QString::number(record->starsTotal);
    return {QStringLiteral("★ ") + n, texts.t(QStringLiteral("s18.summaryStudent"), {{QStringLiteral("n"), n}})};
}

QString flashSummaryText(const std::optional<SessionRecordSummary>& record, const std::optional<QString>& quizTitle,
                         const TextTable& texts) {
    // Unlike the teacher line, the flash counts always use totalStudents, never rosterTotal.
    if (!record || recordBuilding(record->status) || !record->hasSummary) return {};
    QVariantMap params{{QStringLiteral("present"), record->present},
                       {QStringLiteral("total"), record->totalStudents},
                       {QStringLiteral("stars"), record->starsTotal}};
    // A quiz title that is only whitespace is treated as no title, and the text without a title is
    // used.
    if (quizTitle && !quizTitle->trimmed().isEmpty()) {
        params.insert(QStringLiteral("title"), *quizTitle);
        return texts.t(QStringLiteral("s18.flash.endedSummaryQuiz"), params);
    }
    return texts.t(QStringLiteral("s18.flash.endedSummary"), params);
}

} // namespace vl::day
