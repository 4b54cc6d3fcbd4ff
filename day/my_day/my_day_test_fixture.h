/*
 * Builds canned server answers for the My Day queries and a gtest fixture that runs a normalized
 * cache, an API client and a cached client over the rig's fake transport and clock. A LessonSpec
 * describes one lesson with defaults that tests override field by field. lessonJson, dayJson and
 * myDayData nest lessons into a MyDay answer, while meData and cardSummaryData give the account
 * and session-summary answers. The fixture's helpers count and answer sent requests by operation
 * name, oldest first, and flush after each answer or time step so results land before the next
 * check.
 */
#pragma once
// The window's GraphQL stack over a hand-answered transport, with fake time, for My Day's tests.
// Today is Monday 2026-09-28 at school.
#include "app/api/api_client.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/testing/client_rig.h"
#include "app/frame/app_store.h"
#include "common/testing/fake_time.h"
#include "day/day_test_lessons.h"

#include <QDateTime>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace vl::day::testing {

using api::testing::FakeTransport;

// kDayStart and at(h, m, s) come from day_test_lessons.h.
inline constexpr char kToday[] = "2026-09-28";
// Epoch milliseconds as a UTC ISO-8601 string with milliseconds.
inline QString iso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

struct LessonSpec {
    QString subjectId = QStringLiteral("subj-en-3a");
    QString className = QStringLiteral("3A");
    // Defaults to 19:00–19:40, that is minutes 1140 to 1180.
    int start = 19 * 60;  // minutes after midnight
    int end = 19 * 60 + 40;
    QString state = QStringLiteral("NOT_YET");
    QString role = QStringLiteral("MAIN_TEACHER");
    // Empty ids are sent as JSON null.
    QString sessionId{};         // entry.sessionId
    QString channelSessionId{};  // a partner channel's session
    QString date = QString::fromLatin1(kToday);
};

// A whole `LessonFields` object, as the server answers it.
inline QJsonObject lessonJson(const LessonSpec& l) {
    // Pads hours and minutes to two digits: 485 minutes gives "08:05".
    const auto hhmm = [](int m) { return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')); };
    // Moves kDayStart by whole days between the lesson's date and 2026-09-28. A lesson on
    // 2026-09-29 starting at 7*60 gets startsAt = kDayStart + 86,400,000 + 25,200,000 ms.
    const qint64 dayStart = kDayStart + qint64(QDate::fromString(l.date, Qt::ISODate).toJulianDay() -
                                               QDate(2026, 9, 28).toJulianDay()) * 86'400'000;
    const auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); };
    // `source` is "CHANNEL" exactly when a channel session is set; `status`, `linkSlug`, `teacher`
    // and the names are the same for every lesson.
    return QJsonObject{
        {"subjectId", l.subjectId},
        {"subjectName", "Tiếng Anh"},
        {"className", l.className},
        {"channelSessionId", orNull(l.channelSessionId)},
        {"title", QJsonValue::Null},
        {"source", l.channelSessionId.isEmpty() ? "SCHOOL" : "CHANNEL"},
        {"channelName", QJsonValue::Null},
        {"date", l.date},
        {"startTime", hhmm(l.start)},
        {"endTime", hhmm(l.end)},
        {"startsAt", iso(dayStart + l.start * 60'000LL)},
        {"endsAt", iso(dayStart + l.end * 60'000LL)},
        {"status", "UPCOMING"},
        {"role", l.role},
        {"linkSlug", "3a-anh"},
        {"teacher", QJsonObject{{"id", "t-1"}, {"__typename", "RoomPerson"}, {"fullName", "Trần Thị Mai"}}},
        {"entry", QJsonObject{{"state", l.state}, {"opensAt", QJsonValue::Null}, {"sessionId", orNull(l.sessionId)}}},
        {"prepBoard", QJsonValue::Null},
    };
}

// `next` is null unless given, and `date` defaults to today; the coming-days answers pass each
// day's own date.
inline QJsonObject dayJson(const QList<LessonSpec>& lessons, std::optional<LessonSpec> next = std::nullopt,
                           bool enrolled = true, const QString& date = QString::fromLatin1(kToday)) {
    QJsonArray list;
    for (const LessonSpec& l : lessons) list.append(lessonJson(l));
    return {{"__typename", "MyDay"},
            {"date", date},
            {"enrolled", enrolled},
            {"lessons", list},
            {"next", next ? QJsonValue(lessonJson(*next)) : QJsonValue(QJsonValue::Null)}};
}

// Wraps a today-dated day under "myDay", the shape of the ClassroomMyDay answer.
inline QJsonObject myDayData(const QList<LessonSpec>& lessons, std::optional<LessonSpec> next = std::nullopt,
                             bool enrolled = true) {
    return {{"myDay", dayJson(lessons, std::move(next), enrolled)}};
}

// The kind defaults to TEACHER; other kinds such as PARENT change which body My Day shows.
inline QJsonObject meData(const QString& kind = QStringLiteral("TEACHER")) {
    return {{"me", QJsonObject{{"id", "u-1"},
                               {"__typename", "Viewer"},
                               {"fullName", "Trần Thị Mai"},
                               {"givenName", "Mai"},
                               {"kind", kind},
                               {"roles", QJsonArray()},
                               {"school", QJsonObject{{"__typename", "School"}, {"code", "demo"}, {"name", "Trường Demo"}}}}},
            {"signedOutReason", QJsonValue::Null}};
}

inline QJsonObject cardSummaryData(const QString& sessionId, const QString& status, int present = 18, int total = 20,
                                   int stars = 7, int roster = 0) {
    // Status "BUILDING" sends a null summary; any other status sends the counts, by default 18 of
    // 20 present, 7 stars and a roster of 0.
    const QJsonValue summary = status == QLatin1String("BUILDING")
                                   ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(QJsonObject{{"totalStudents", total},
                                                            {"present", present},
                                                            {"starsTotal", stars},
                                                            {"rosterTotal", roster}});
    return {{"sessionRecord", QJsonObject{{"header", QJsonObject{{"sessionId", sessionId}, {"status", status}}},
                                          {"summary", summary}}}};
}

class ApiFixture : public ::testing::Test, protected api::testing::ClientRig {
protected:
    // The fake clock starts at 17:30 on the test day unless a test gives another time.
    explicit ApiFixture(qint64 nowMs = at(17, 30)) : ClientRig(nowMs) {}

    // Requests sent so far for `op`.
    int sent(const char* op) const {
        int n = 0;
        // Counts every request ever sent for `op`, answered or not; open() counts only the
        // unanswered ones.
        for (const auto& s : transport.sent()) n += s.operationName() == QLatin1String(op);
        return n;
    }
    int open(const char* op) const {
        int n = 0;
        for (const auto& s : transport.sent()) n += !s.answered && s.operationName() == QLatin1String(op);
        return n;
    }
    // The newest request sent for `op`, or null when there is none.
    const FakeTransport::Sent* last(const char* op) const {
        for (auto it = transport.sent().rbegin(); it != transport.sent().rend(); ++it)
            if (it->operationName() == QLatin1String(op)) return &*it;
        return nullptr;
    }
    // Answers the oldest open request for `op`; false when none is open.
    bool answer(const char* op, const api::TransportReply& reply) {
        // Scans in send order so the oldest open request is answered first; the index passed on is
        // the transport's own.
        for (std::size_t i = 0; i < transport.sent().size(); ++i) {
            const auto& s = transport.sent()[i];
            if (!s.answered && s.operationName() == QLatin1String(op)) {
                transport.answer(int(i), reply);
                // Flushes so the reply is processed before returning.
                flush();
                return true;
            }
        }
        return false;
    }
    bool answerData(const char* op, const QJsonObject& data) { return answer(op, FakeTransport::data(data)); }
    // Moves fake time on, then flushes so timers that came due have run.
    void advance(qint64 ms) {
        time.advance(ms);
        flush();
    }

    // Declaration order matters: `client` takes the cache's guard and `api` wraps both, so the
    // cache must be built first.
    api::cache::NormalizedCache cache;
    api::ApiClient client{clientConfig(&cache.guard())};
    api::cache::CachedApiClient api{client, cache};
    frame::AppStore store{time.clock(), {}};
};

} // namespace vl::day::testing
