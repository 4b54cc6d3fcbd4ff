/*
 * Tests the card summary helpers by building answers shaped like the server's (the shared
 * cardSummaryData fixture and the local myRecord), parsing them with parseSessionCardSummary or
 * parseMyCardSummary, and comparing the teacher line, student badge, read policy, building check
 * and flash sentence with expected values rendered from the app's text table. Most tests are
 * tables of cases looped with EXPECT_EQ, with a label streamed into each failure so the failing
 * case can be named.
 */
#include "day/my_day/card_summary.h"

#include "common/testing/qt_printers.h"
#include "day/my_day/my_day_test_fixture.h"
#include "text/tables.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

using api::cache::FetchPolicy;
using testing::cardSummaryData;
using State = SummaryLine::State;

// Builds an answer of the account's own record read: the status sits under `header`, and `stars`
// is any JSON value so a null count can be fed in; the session id is always "cs-1".
QJsonObject myRecord(const QString& status, const QJsonValue& stars, bool participated) {
    return {{"mySessionRecord", QJsonObject{{"header", QJsonObject{{"sessionId", "cs-1"}, {"status", status}}},
                                            {"starsTotal", stars},
                                            {"participated", participated}}}};
}

// The cases pin the rules of teacherSummaryLine: no data and no failure reads as building, a
// failure without data hides the line, and a failure flag is ignored once data exists. The case
// expecting 18/21 shows the roster's total replacing the students' 20, and with a roster of 0 the
// line falls back to the students' 20.
TEST(CardSummary, TeacherLine) {
    const struct {
        const char* label;
        std::optional<QJsonObject> data;
        bool failed;
        SummaryLine line;
    } cases[] = {
        {"nothing yet", std::nullopt, false, {State::Building, "Đang tổng hợp…"}},
        {"failed without data", std::nullopt, true, {}},
        {"building", cardSummaryData("cs-1", "BUILDING"), false, {State::Building, "Đang tổng hợp…"}},
        {"the roster's total", cardSummaryData("cs-1", "COMPLETED", 18, 20, 7, 21), false, {State::Ready, "Tham gia 18/21 · 7 sao"}},
        {"the students' total", cardSummaryData("cs-1", "ABNORMAL", 3, 20, 0, 0), false, {State::Ready, "Tham gia 3/20 · 0 sao"}},
        {"failed with data", cardSummaryData("cs-1", "COMPLETED", 1, 2, 3, 0), true, {State::Ready, "Tham gia 1/2 · 3 sao"}},
    };
    for (const auto& c : cases) {
        // A case without data skips parsing, so the record is absent, as on a card whose read has
        // not answered yet.
        const auto record = c.data ? parseSessionCardSummary(*c.data) : std::nullopt;
        EXPECT_EQ(teacherSummaryLine(record, c.failed, appTable()), c.line) << c.label;
    }
}

// The fixture's default COMPLETED record reads 18/20, as the expected text shows; only its stars
// are nulled here.
TEST(CardSummary, NullStarsReadAsNone) {
    QJsonObject data = cardSummaryData("cs-1", "COMPLETED");
    // QJsonObject is a value type, so each nested level read here is a copy and must be written
    // back on the following lines, or the null would never reach `data`.
    QJsonObject record = data["sessionRecord"].toObject();
    QJsonObject summary = record["summary"].toObject();
    summary["starsTotal"] = QJsonValue::Null;
    record["summary"] = summary;
    data["sessionRecord"] = record;
    EXPECT_EQ(teacherSummaryLine(parseSessionCardSummary(data), false, appTable()).text, "Tham gia 18/20 · 0 sao");
}

// A badge appears only for COMPLETED, participated and at least one star; a null count parses as 0
// and so shows nothing.
TEST(CardSummary, StudentBadgeOnlyForABuiltRecordWithStars) {
    const struct {
        QJsonObject data;
        QString text;
    } cases[] = {
        {myRecord("COMPLETED", 3, true), "★ 3"},
        {myRecord("BUILDING", 3, true), ""},
        {myRecord("COMPLETED", 3, false), ""},
        {myRecord("COMPLETED", 0, true), ""},
        {myRecord("COMPLETED", QJsonValue::Null, true), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(studentBadge(parseMyCardSummary(c.data), appTable()).text, c.text);
    // The spoken label is checked once, with a single star, since the text cases only cover the
    // visible badge.
    EXPECT_EQ(studentBadge(parseMyCardSummary(myRecord("COMPLETED", 1, true)), appTable()).label, "Bạn được 1 sao");
    // An absent record yields an empty badge in both fields, not just an empty text.
    EXPECT_EQ(studentBadge(std::nullopt, appTable()), StarBadge{});
}

// Only a cached record that is COMPLETED or ABNORMAL is final enough to skip the network;
// building, missing and null records all keep reading from the network too.
TEST(CardSummary, ACachedBuiltRecordIsReadFromTheCacheOnly) {
    const struct {
        const char* label;
        std::optional<QJsonObject> cached;
        bool own;
        FetchPolicy policy;
    } cases[] = {
        {"nothing cached", std::nullopt, false, FetchPolicy::CacheAndNetwork},
        {"building", cardSummaryData("cs-1", "BUILDING"), false, FetchPolicy::CacheAndNetwork},
        {"completed", cardSummaryData("cs-1", "COMPLETED"), false, FetchPolicy::CacheOnly},
        {"abnormal", cardSummaryData("cs-1", "ABNORMAL"), false, FetchPolicy::CacheOnly},
        {"no record", QJsonObject{{"sessionRecord", QJsonValue::Null}}, false, FetchPolicy::CacheAndNetwork},
        {"own, completed", myRecord("COMPLETED", 1, true), true, FetchPolicy::CacheOnly},
        {"own, building", myRecord("BUILDING", 1, true), true, FetchPolicy::CacheAndNetwork},
    };
    // `own` selects which record key the policy inspects, mySessionRecord instead of
    // sessionRecord.
    for (const auto& c : cases) EXPECT_EQ(summaryReadPolicy(c.cached, c.own), c.policy) << c.label;
}

// NOT_STARTED, a null record and an empty answer all count as not building; only the BUILDING
// status does.
TEST(CardSummary, AnAnswerIsBuildingWhileItsRecordSaysSo) {
    const struct {
        const char* label;
        QJsonObject data;
        bool own;
        bool building;
    } cases[] = {
        {"building", cardSummaryData("cs-1", "BUILDING"), false, true},
        {"completed", cardSummaryData("cs-1", "COMPLETED"), false, false},
        {"not started", cardSummaryData("cs-1", "NOT_STARTED"), false, false},
        {"no record", QJsonObject{{"sessionRecord", QJsonValue::Null}}, false, false},
        {"no answer", QJsonObject{}, false, false},
        {"own, building", myRecord("BUILDING", 0, false), true, true},
        {"own, completed", myRecord("COMPLETED", 2, true), true, false},
        {"the other read's record", cardSummaryData("cs-1", "BUILDING"), true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(answerBuilding(c.data, c.own), c.building) << c.label;
}

// Unlike the teacher line, the flash uses the students' 20 even when the roster says 25; a named
// quiz is appended in quotes, and a building or absent record gives an empty string.
TEST(CardSummary, FlashSentenceUsesTheStudentsTotal) {
    const auto built = parseSessionCardSummary(cardSummaryData("cs-1", "COMPLETED", 18, 20, 7, 25));
    EXPECT_EQ(flashSummaryText(built, std::nullopt, appTable()), "Tham gia 18/20 · 7 sao.");
    EXPECT_EQ(flashSummaryText(built, QStringLiteral("Ôn tập"), appTable()),
              "Tham gia 18/20 · 7 sao · quiz “Ôn tập” đã lưu kết quả.");
    EXPECT_EQ(flashSummaryText(parseSessionCardSummary(cardSummaryData("cs-1", "BUILDING")), std::nullopt, appTable()), "");
    EXPECT_EQ(flashSummaryText(std::nullopt, std::nullopt, appTable()), "");
}

} // namespace
} // namespace vl::day
