// Out-of-order answers over real sockets: the window's cached client, with the cache's guard in
// the pipeline as a window wires it, reads a live class session whose answer the local school
// holds back while two commands change the session and answer first. The late, older answer
// must not bring the old room lock or microphone policy back into the cache.
// Waits run the event loop; nothing sleeps.
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/cache/watched_query.h"
#include "tests/api/live_client.h"
#include "tests/devserver/devserver_suite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::api {
namespace {

using bridge::testing::settle;
using cache::CachedApiClient;
using cache::FetchPolicy;
using cache::NormalizedCache;
using cache::QueryAnswer;
using live::LiveClient;
using live::Results;

constexpr char kSessionRead[] = "ClassroomSession";
// The demo teacher's lesson that is running when the local school starts.
constexpr char kRunningSubject[] = "mon-3a-tv";

// The guarded fields of a class session, as one comparable value.
struct SessionState {
    QJsonValue roomLocked;
    QJsonValue micPolicy;
    QJsonValue micPolicyVersion;
    bool operator==(const SessionState&) const = default;
};

void PrintTo(const SessionState& s, std::ostream* os) {
    *os << "{roomLocked " << QJsonDocument(QJsonArray{s.roomLocked}).toJson(QJsonDocument::Compact).toStdString()
        << ", micPolicy " << QJsonDocument(QJsonArray{s.micPolicy}).toJson(QJsonDocument::Compact).toStdString()
        << ", micPolicyVersion "
        << QJsonDocument(QJsonArray{s.micPolicyVersion}).toJson(QJsonDocument::Compact).toStdString() << "}";
}

SessionState stateOf(const QJsonValue& session) {
    return {session["roomLocked"], session["micPolicy"], session["micPolicyVersion"]};
}

class StaleSessionOverDevServer : public vl::testing::DevServerSuite {
protected:
    // The signed-in teacher's client, its answers reviewed by the cache's guard.
    void SetUp() override {
        DevServerSuite::SetUp();
        if (HasFatalFailure()) return;
        live = std::make_unique<LiveClient>(server().graphqlUrl(), 20'000, std::nullopt, &cache.guard());
        cached = std::make_unique<CachedApiClient>(*live->client, cache);
        ASSERT_FALSE(live::signIn(*live).isEmpty());
    }
    // The session id of the running lesson, from the teacher's day.
    QString runningSessionId() {
        const ApiResult day = live->run("ClassroomMyDay");
        EXPECT_TRUE(day.ok());
        for (const QJsonValue& lesson : day.data["myDay"]["lessons"].toArray())
            if (lesson["subjectId"].toString() == kRunningSubject && lesson["entry"]["state"].toString() == "OPEN")
                return lesson["entry"]["sessionId"].toString();
        ADD_FAILURE() << "no open lesson of " << kRunningSubject << " in "
                      << QJsonDocument(day.data).toJson().toStdString();
        return {};
    }

    // Sends a command through the cached client and waits for its answer.
    ApiResult command(const QString& operation, const QJsonObject& variables) {
        Results results;
        cached->mutate(operation, variables, &caller, results.done());
        settle(live->shell);
        EXPECT_TRUE(results.waitFor(1)) << operation.toStdString();
        return results.all.empty() ? ApiResult{} : results.all.front();
    }

    // A query through the cached client; its final answer.
    QueryAnswer query(const QString& operation, const QJsonObject& variables, FetchPolicy policy) {
        std::optional<QueryAnswer> answer;
        cached->query(operation, variables, policy, &caller, [&](const QueryAnswer& a) {
            if (a.final) answer = a;
        });
        settle(live->shell);
        EXPECT_TRUE(vl::testing::RawHttpClient::waitUntil([&] { return answer.has_value(); }, 20'000));
        return answer.value_or(QueryAnswer{});
    }

    // The `classSession` of each answer to a session read, as it came off the wire, in arrival order.
    QJsonArray sessionReadsOnTheWire() const {
        QJsonArray out;
        for (const auto& exchange : live->recording.exchanges)
            if (QJsonDocument::fromJson(exchange.body)["operationName"].toString() == QLatin1String(kSessionRead))
                out.append(QJsonDocument::fromJson(exchange.reply.body)["data"]["classSession"]);
        return out;
    }

    NormalizedCache cache;
    QObject caller;  // the context of the calls
    std::unique_ptr<LiveClient> live;
    std::unique_ptr<CachedApiClient> cached;
};

TEST_F(StaleSessionOverDevServer, AHeldReadAnsweredAfterNewerCommandsKeepsTheirState) {
    const QString sessionId = runningSessionId();
    ASSERT_FALSE(sessionId.isEmpty());
    const QJsonObject variables{{"id", sessionId}};

    // The room's view of the session, read once and then kept from the cache.
    const std::unique_ptr<cache::WatchedQuery> watched(cached->watch(kSessionRead, variables, FetchPolicy::CacheFirst, &caller));
    settle(live->shell);
    ASSERT_TRUE(vl::testing::RawHttpClient::waitUntil([&] { return watched->complete(); }));
    const SessionState before = stateOf(watched->data()["classSession"]);
    ASSERT_EQ(before, (SessionState{false, "OPEN", before.micPolicyVersion}));  // unlocked, microphones open
    int changes = 0;
    QObject::connect(watched.get(), &cache::WatchedQuery::changed, [&] { ++changes; });

    // A re-read runs on the server now, with the session as it is; its answer waits.
    ASSERT_TRUE(control().holdAnswer(kSessionRead, 1)) << control().errorString().toStdString();
    std::optional<QueryAnswer> late;
    cached->query(kSessionRead, variables, FetchPolicy::NetworkOnly, &caller, [&](const QueryAnswer& a) { late = a; });
    settle(live->shell);
    ASSERT_TRUE(control().waitUntilHeld(kSessionRead, 1)) << control().errorString().toStdString();

    // Two commands, issued after the re-read, answer before it.
    const ApiResult locked = command("ClassroomSetRoomLock", {{"sessionId", sessionId}, {"locked", true}});
    ASSERT_TRUE(locked.ok()) << QJsonDocument(locked.data).toJson().toStdString();
    const ApiResult policy = command("ClassroomSetMicPolicy", {{"sessionId", sessionId}, {"policy", "LOCKED"}});
    ASSERT_TRUE(policy.ok()) << QJsonDocument(policy.data).toJson().toStdString();
    const SessionState newer{true, "LOCKED", policy.data["setMicPolicy"]["session"]["micPolicyVersion"]};
    ASSERT_GT(newer.micPolicyVersion.toDouble(), before.micPolicyVersion.toDouble());
    EXPECT_EQ(stateOf(watched->data()["classSession"]), newer);
    const int changesBeforeRelease = changes;
    EXPECT_GE(changesBeforeRelease, 1);

    ASSERT_EQ(control().release(kSessionRead), 1);
    ASSERT_TRUE(vl::testing::RawHttpClient::waitUntil([&] { return late.has_value(); }));
    ASSERT_TRUE(late->ok()) << classifyError(*late->error).message.toStdString();

    // On the wire the held answer still carried the session from before the commands.
    const QJsonArray reads = sessionReadsOnTheWire();
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(stateOf(reads[1]), before);

    // The reader, the watcher and the cache keep the newer state; the watcher never went back.
    EXPECT_EQ(stateOf(late->data["classSession"]), newer);
    EXPECT_EQ(stateOf(watched->data()["classSession"]), newer);
    EXPECT_EQ(changes, changesBeforeRelease);
    const QueryAnswer cachedOnly = query(kSessionRead, variables, FetchPolicy::CacheOnly);
    ASSERT_TRUE(cachedOnly.ok());
    EXPECT_EQ(stateOf(cachedOnly.data["classSession"]), newer);

    // And the server agrees.
    const QueryAnswer fresh = query(kSessionRead, variables, FetchPolicy::NetworkOnly);
    ASSERT_TRUE(fresh.ok()) << classifyError(*fresh.error).message.toStdString();
    EXPECT_FALSE(fresh.fromCache);
    const QJsonArray afterwards = sessionReadsOnTheWire();
    ASSERT_EQ(afterwards.size(), 3);
    EXPECT_EQ(stateOf(afterwards[2]), newer);
    EXPECT_EQ(stateOf(fresh.data["classSession"]), newer);
    EXPECT_EQ(stateOf(watched->data()["classSession"]), newer);
}

} // namespace
} // namespace vl::api
