/*
 * Tests the request log end to end through toJson. It covers durations from a fake clock,
 * first-answer-wins, masked headers and missing queries, pending, dropped and recorded entries,
 * trimming to capacity, reading after an id, and ids that keep growing after clear.
 */
#include "devserver/control/request_log.h"

#include "common/testing/fake_time.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace vl::devserver;

namespace {

// Builds a request head with a query and two secret headers, so each test can check what the log
// leaves out. X-Request-ID is a header that must survive unmasked.
vl::HttpRequestHead head(const QByteArray& method, const QByteArray& path, const QByteArray& query = {}) {
    vl::HttpRequestHead h;
    h.method = method;
    h.path = path;
    h.query = query;
    h.target = query.isEmpty() ? path : path + '?' + query;
    h.headers.add("Authorization", "Bearer secret-token");
    h.headers.add("X-Velinora-Device", "device-key-secret");
    h.headers.add("X-Request-ID", "w-00112233");
    return h;
}

TEST(RequestLog, RecordsTimesStatusesAndMaskedHeaders) {
    // The fake clock starts with a wall time and a monotonic time; the entry's "at" must equal
    // that wall time.
    vl::testing::FakeClock clock(1'790'000'000'000, 100);
    RequestLog log(clock);
    // Begun at monotonic time 100, then the clock advances 40.
    const quint64 me = log.begin(head("POST", "/edu/graphql"), "ClassroomMe");
    clock.advance(40);
    // Begun at 140; the next advance of 10 brings the clock to 150.
    const quint64 put = log.begin(head("PUT", "/edu/storage/a", "exp=1&sig=ff"));
    clock.advance(10);
    log.finish(put, 200);
    // The first entry finishes at 150, so its duration is 150 - 100 = 50; the second's is 150 -
    // 140 = 10.
    log.finish(me, 200);
    // The status is already 200, so finish returns early and the entry stays at 200.
    log.finish(me, 500);  // only the first answer counts

    const QJsonArray entries = log.toJson();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject first = entries[0].toObject();
    EXPECT_EQ(first.value("operationName").toString(), "ClassroomMe");
    EXPECT_EQ(first.value("status").toInt(), 200);
    EXPECT_EQ(first.value("durationMs").toInteger(), 50);
    EXPECT_EQ(first.value("at").toInteger(), 1'790'000'000'000);
    EXPECT_EQ(entries[1].toObject().value("durationMs").toInteger(), 10);
    EXPECT_EQ(entries[1].toObject().value("path").toString(), "/edu/storage/a");
    // No operation name was given to begin, so the JSON holds null.
    EXPECT_TRUE(entries[1].toObject().value("operationName").isNull());

    // The whole serialized log is searched, so a secret leaking into any field would fail.
    const QByteArray text = QJsonDocument(entries).toJson();
    EXPECT_FALSE(text.contains("secret-token"));
    EXPECT_FALSE(text.contains("device-key-secret"));
    // The query "exp=1&sig=ff" was in the head's target, but only the path is stored.
    EXPECT_FALSE(text.contains("sig=ff"));  // queries are never kept
    EXPECT_TRUE(text.contains("Bearer ***"));
    EXPECT_TRUE(text.contains("w-00112233"));
}

TEST(RequestLog, PendingDroppedAndRecordedEntries) {
    vl::testing::FakeClock clock;
    RequestLog log(clock);
    // Never finished, so it stays pending with status 0 and duration -1. setOperationName still
    // updates it afterwards.
    const quint64 held = log.begin(head("POST", "/edu/graphql"));
    log.setOperationName(held, "ClassroomLogin");
    const quint64 dropped = log.begin(head("POST", "/edu/graphql"));
    clock.advance(7);
    // The drop comes 7 ms after begin, which gives a duration of 7 while the status stays 0.
    log.drop(dropped);
    // drop already settled the entry, so this finish is ignored.
    log.finish(dropped, 200);  // a dropped request has no answer
    log.record(head("GET", "/nowhere"), 404);

    const QJsonArray entries = log.toJson();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].toObject().value("status").toInt(), 0);
    EXPECT_EQ(entries[0].toObject().value("durationMs").toInteger(), -1);
    EXPECT_EQ(entries[0].toObject().value("operationName").toString(), "ClassroomLogin");
    EXPECT_TRUE(entries[1].toObject().value("dropped").toBool());
    EXPECT_EQ(entries[1].toObject().value("status").toInt(), 0);
    EXPECT_EQ(entries[1].toObject().value("durationMs").toInteger(), 7);
    EXPECT_EQ(entries[2].toObject().value("status").toInt(), 404);
    // record begins and finishes at once, so its duration is 0.
    EXPECT_EQ(entries[2].toObject().value("durationMs").toInteger(), 0);
}

TEST(RequestLog, DropsTheOldestAndReadsOnFromAnId) {
    vl::testing::FakeClock clock;
    // Capacity 3 with five requests: ids[0] and ids[1] are trimmed, and ids[2] to ids[4] remain.
    RequestLog log(clock, 3);
    quint64 ids[5];
    for (quint64& id : ids) id = log.begin(head("GET", "/healthz"));
    // find rejects ids[0] because it is below the front id.
    log.finish(ids[0], 200);  // gone already: ignored
    log.finish(ids[4], 200);
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries().front().id, ids[2]);
    EXPECT_EQ(log.entries().back().status, 200);
    // Only ids[4] is above ids[3].
    EXPECT_EQ(log.toJson(ids[3]).size(), 1);
    EXPECT_EQ(log.lastId(), ids[4]);

    log.clear();
    EXPECT_TRUE(log.toJson().isEmpty());
    // clear empties both deques but not the id counter, so this id continues after ids[4], and
    // find places it at index 0.
    const quint64 next = log.begin(head("GET", "/healthz"));
    EXPECT_GT(next, ids[4]);  // ids keep growing, so readers never see an id twice
    log.finish(next, 204);
    EXPECT_EQ(log.entries().front().status, 204);
}

} // namespace
