/*
 * Exercises CachedApiClient over a fake transport with a small document set: a session query, a
 * mutation, a query marked as a command, and a board query that shares a fragment with it. Each
 * test makes calls and lets posted work run with settle(shell). It then answers requests one at a
 * time through FakeTransport and checks what callers heard, how many requests went out and what
 * the cache holds. The fixture builds documents, cache, client and CachedApiClient in that order,
 * because each needs the ones before it. Between them, the tests cover every fetch policy, request
 * sharing, optimistic rollback, clear(), watched queries and calls whose context dies.
 */
#include "app/api/cache/cached_api_client.h"

#include "app/api/cache/test_json.h"
#include "app/api/cache/watched_query.h"
#include "app/api/testing/client_rig.h"
#include "app/bridge/testing/capture.h"
#include "common/testing/qt_printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using api::testing::FakeTransport;
using bridge::testing::settle;
using testing::J;

// ClassroomEnsureBoard carries kCommandMarker, which makes alwaysToNetwork true for it. It and
// BoardTitle both spread BoardFields, so an ensured board with id b-1 also changes what BoardTitle
// reads.
const std::vector<DocumentSource>& sources() {
    static const std::vector<DocumentSource> s{
        {"SessionState.graphql",
         "query SessionState($id: ID!) { classSession(id: $id) { __typename id micPolicy micPolicyVersion roomLocked } }"},
        {"SetRoomLock.graphql",
         "mutation SetRoomLock($id: ID!, $locked: Boolean!) {"
         " setRoomLock(sessionId: $id, locked: $locked) { __typename id roomLocked } }"},
        {"ClassroomEnsureBoard.graphql",
         "# @command\nquery ClassroomEnsureBoard($sessionId: ID!) { ensureBoard(sessionId: $sessionId) { ...BoardFields } }",
         kCommandMarker},
        {"BoardTitle.graphql", "query BoardTitle($id: ID!) { board(id: $id) { ...BoardFields } }"},
        {"fragments/BoardFields.graphql", "fragment BoardFields on Board { __typename id title }"},
    };
    return s;
}

// micPolicyVersion lets a test send an older and a newer state of the same session.
QJsonObject session(const char* id, int version, bool locked, const char* policy = "OPEN") {
    return {{"classSession", QJsonObject{{"__typename", "ClassSession"}, {"id", id}, {"micPolicy", policy},
                                         {"micPolicyVersion", version}, {"roomLocked", locked}}}};
}
// The root name varies, so the same board can answer BoardTitle ("board") or ClassroomEnsureBoard
// ("ensureBoard").
QJsonObject board(const char* root, const char* title) {
    return {{root, QJsonObject{{"__typename", "Board"}, {"id", "b-1"}, {"title", title}}}};
}

class CachedApiClientTest : public ::testing::Test, protected api::testing::ClientRig {
protected:
    ApiClientConfig config() {
        // The client is handed the cache's guard, which is why cache must already exist when
        // client is built.
        ApiClientConfig c = clientConfig(&cache.guard());
        c.documents = &documents;
        return c;
    }
    // Each answer is appended, so tests check both the count and the order of callbacks.
    QueryDone record() {
        return [this](const QueryAnswer& a) { answers.push_back(a); };
    }
    int sent() const { return int(transport.sent().size()); }

    // Members are built in declaration order: documents, then cache, then client (whose config()
    // reads both), then api.
    Documents documents{sources()};
    NormalizedCache cache{&documents};
    ApiClient client{config()};
    CachedApiClient api{client, cache};
    // This context lives as long as the fixture, so its callbacks always run, unlike a context
    // deleted mid-test.
    QObject caller;  // the context of the calls
    std::vector<QueryAnswer> answers;
    const QJsonObject s1 = J(R"({"id": "s-1"})");
};

TEST_F(CachedApiClientTest, CacheFirstAsksOnceThenAnswersFromTheCache) {
    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());
    // The request goes out once settle(shell) runs, and nothing answers until the transport does.
    settle(shell);
    ASSERT_EQ(sent(), 1);
    EXPECT_TRUE(answers.empty());
    transport.answerNext(FakeTransport::data(session("s-1", 1, false)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].fromCache);
    EXPECT_EQ(answers[0].data, session("s-1", 1, false));

    // A hit: the answer is posted, so the count stays at one until settle, and no second request
    // is made.
    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());
    EXPECT_EQ(answers.size(), 1u) << "never inside the call";
    settle(shell);
    EXPECT_EQ(sent(), 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].fromCache);
    EXPECT_EQ(answers[1].data, session("s-1", 1, false));
}

TEST_F(CachedApiClientTest, CacheFirstShareOneRequestInFlight) {
    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());
    // The second call has the same key and joins the first flight; the s-2 call differs in
    // variables and gets its own request, hence two sends.
    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());
    api.query("SessionState", J(R"({"id": "s-2"})"), FetchPolicy::CacheFirst, &caller, record());
    settle(shell);
    ASSERT_EQ(sent(), 2);
    // Answering request 0 alone reaches both s-1 callers with the same data; the s-2 request is
    // still open.
    transport.answer(0, FakeTransport::data(session("s-1", 1, false)));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].data, answers[1].data);
}

TEST_F(CachedApiClientTest, CacheAndNetworkGivesTheCacheThenTheAnswer) {
    cache.write("SessionState", s1, session("s-1", 1, false));
    // A hit under cache-and-network gives a non-final cached answer first, then the final network
    // answer.
    api.query("SessionState", s1, FetchPolicy::CacheAndNetwork, &caller, record());
    settle(shell);
    ASSERT_EQ(sent(), 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].fromCache);
    EXPECT_FALSE(answers[0].final);
    transport.answerNext(FakeTransport::data(session("s-1", 2, true)));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].final);
    EXPECT_EQ(answers[1].data, session("s-1", 2, true));

    // Nothing cached: the answer alone.
    api.query("SessionState", J(R"({"id": "s-9"})"), FetchPolicy::CacheAndNetwork, &caller, record());
    settle(shell);
    // With nothing cached there is no posted answer, so the count stays at two until the network
    // answers.
    EXPECT_EQ(answers.size(), 2u);
    transport.answerNext(FakeTransport::data(session("s-9", 1, false)));
    EXPECT_EQ(answers.size(), 3u);
}

TEST_F(CachedApiClientTest, NetworkOnlyAlwaysAsksAndWritesTheAnswer) {
    cache.write("SessionState", s1, session("s-1", 1, false));
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());
    // Both calls are NetworkOnly and therefore unshared, so two requests go out.
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());
    settle(shell);
    EXPECT_EQ(sent(), 2) << "a forced re-read never joins a request already on its way";
    // Only the second request is answered, so exactly one caller hears, and the cache takes
    // version 2.
    transport.answer(1, FakeTransport::data(session("s-1", 2, true)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].fromCache);
    EXPECT_EQ(cache.read("SessionState", s1), session("s-1", 2, true));
}

TEST_F(CachedApiClientTest, CacheOnlyNeverAsks) {
    // Against an empty cache the answer is a miss, so ok() is false and no request is made.
    api.query("SessionState", s1, FetchPolicy::CacheOnly, &caller, record());
    settle(shell);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].miss);
    EXPECT_FALSE(answers[0].ok());
    cache.write("SessionState", s1, session("s-1", 1, false));
    api.query("SessionState", s1, FetchPolicy::CacheOnly, &caller, record());
    settle(shell);
    // Neither cache-only call sent anything.
    EXPECT_EQ(sent(), 0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].ok());
    EXPECT_EQ(answers[1].data, session("s-1", 1, false));
}

TEST_F(CachedApiClientTest, StateChangingQueriesAlwaysGoToTheNetwork) {
    // Which queries these are comes from the documents' markers.
    EXPECT_TRUE(api.alwaysToNetwork("ClassroomEnsureBoard"));
    EXPECT_TRUE(api.alwaysToNetwork("SetRoomLock"));
    EXPECT_FALSE(api.alwaysToNetwork("BoardTitle"));

    // Seeds board b-1 with the title "old"; s1 serves only as a cache key here.
    cache.write("BoardTitle", s1, board("board", "old"));
    const QJsonObject vars = J(R"({"sessionId": "s-1"})");
    // Both calls are cache-first, yet alwaysToNetwork sends each on its own.
    api.query("ClassroomEnsureBoard", vars, FetchPolicy::CacheFirst, &caller, record());
    api.query("ClassroomEnsureBoard", vars, FetchPolicy::CacheFirst, &caller, record());
    settle(shell);
    ASSERT_EQ(sent(), 2) << "never shared";
    transport.answer(0, FakeTransport::data(board("ensureBoard", "new")));
    transport.answer(1, FakeTransport::data(board("ensureBoard", "new")));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].data, board("ensureBoard", "new"));
    // The board itself is up to date for everyone who reads it …
    EXPECT_EQ(cache.read("BoardTitle", s1), board("board", "new"));
    // … but the ensuring query is never answered from the cache.
    EXPECT_FALSE(cache.read("ClassroomEnsureBoard", vars));
    // Even cache-only goes to the network for a marked query: this is the third request.
    api.query("ClassroomEnsureBoard", vars, FetchPolicy::CacheOnly, &caller, record());
    settle(shell);
    EXPECT_EQ(sent(), 3);
}

TEST_F(CachedApiClientTest, CommandResultsAreInTheCacheBeforeTheCallerHears) {
    cache.write("SessionState", s1, session("s-1", 1, false));
    QStringList order;
    // The cache watcher records its turn, and the mutation's callback records after it.
    cache.watch(cache.operation("SessionState"), s1, [&](const Snapshot&) { order << "watcher"; });
    api.mutate("SetRoomLock", J(R"({"id": "s-1", "locked": true})"), &caller, [&](const ApiResult& r) {
        EXPECT_TRUE(r.ok());
        order << "caller";
    });
    settle(shell);
    transport.answerNext(FakeTransport::data(
        {{"setRoomLock", QJsonObject{{"__typename", "ClassSession"}, {"id", "s-1"}, {"roomLocked", true}}}}));
    EXPECT_EQ(order, QStringList({"watcher", "caller"}));
    EXPECT_EQ(cache.read("SessionState", s1)->value("classSession")["roomLocked"], true);
}

TEST_F(CachedApiClientTest, OptimisticDataIsRolledBackWhenTheCommandFails) {
    cache.write("SessionState", s1, session("s-1", 1, false));
    std::optional<ApiResult> result;
    MutateOptions options;
    options.optimistic = QJsonObject{
        {"setRoomLock", QJsonObject{{"__typename", "ClassSession"}, {"id", "s-1"}, {"roomLocked", true}}}};
    api.mutate("SetRoomLock", J(R"({"id": "s-1", "locked": true})"), &caller, [&](const ApiResult& r) { result = r; }, options);
    // Checked before settle: send writes the optimistic layer synchronously, before the request
    // leaves.
    EXPECT_EQ(cache.read("SessionState", s1)->value("classSession")["roomLocked"], true);
    settle(shell);
    // The refusal makes result.ok() false, so send rolls the layer back and writes nothing;
    // roomLocked returns to false.
    transport.answerNext(FakeTransport::refusal("FORBIDDEN"));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok());
    EXPECT_EQ(cache.read("SessionState", s1)->value("classSession")["roomLocked"], false);
}

TEST_F(CachedApiClientTest, AnOlderAnswerReleasedAfterANewerOneKeepsTheNewerState) {
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());  // issue 1
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());  // issue 2
    settle(shell);
    ASSERT_EQ(sent(), 2);
    // Request 1 (version 5) is answered before request 0 (version 3).
    transport.answer(1, FakeTransport::data(session("s-1", 5, true, "OPEN")));
    transport.answer(0, FakeTransport::data(session("s-1", 3, false, "MUTED")));
    // The cache keeps version 5 although version 3 landed last.
    EXPECT_EQ(cache.read("SessionState", s1), session("s-1", 5, true, "OPEN"));
    ASSERT_EQ(answers.size(), 2u);
    // answers[1] belongs to request 0; land() re-reads the cache after writing, so that caller
    // gets version 5, not the version 3 it was sent.
    EXPECT_EQ(answers[1].data, session("s-1", 5, true, "OPEN")) << "the late caller sees the newer state too";
}

TEST_F(CachedApiClientTest, ClearEmptiesTheGuardAndRefusesOldAnswers) {
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());
    settle(shell);
    transport.answerNext(FakeTransport::data(session("s-1", 5, true)));
    // The landed answer leaves an entry in the guard table.
    EXPECT_FALSE(cache.guard().empty());

    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());  // served from the cache
    // The s1 call is a hit; this s-2 request goes out and is still open when clear() runs.
    api.query("SessionState", J(R"({"id": "s-2"})"), FetchPolicy::CacheFirst, &caller, record());
    settle(shell);
    api.clear();
    EXPECT_TRUE(cache.guard().empty());
    EXPECT_FALSE(cache.read("SessionState", s1));

    // The request sent before the clear still answers its caller, but fills no cache.
    transport.answerNext(FakeTransport::data(session("s-2", 1, false)));
    // The epoch no longer matches, so the caller gets the raw answer and nothing is written for
    // s-2.
    EXPECT_EQ(answers.back().data, session("s-2", 1, false));
    EXPECT_FALSE(cache.read("SessionState", J(R"({"id": "s-2"})")));

    // A new session's older version is accepted once the table is empty.
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, &caller, record());
    settle(shell);
    // Version 1 is older than the version 5 seen before the clear, yet it is accepted because
    // clear() emptied the guard.
    transport.answerNext(FakeTransport::data(session("s-1", 1, false, "MUTED")));
    EXPECT_EQ(cache.read("SessionState", s1), session("s-1", 1, false, "MUTED"));
}

TEST_F(CachedApiClientTest, UnknownOperationsFail) {
    // The cache cannot compile this name, so query takes the straight path; the test expects an
    // error answer and no request.
    api.query("NoSuchOperation", {}, FetchPolicy::CacheFirst, &caller, record());
    settle(shell);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].error.has_value());
    EXPECT_EQ(sent(), 0);
}

TEST_F(CachedApiClientTest, WatchedQueryFollowsTheCache) {
    // Watching before any data exists: the query is loading and not complete.
    std::unique_ptr<WatchedQuery> query(api.watch("SessionState", s1, FetchPolicy::CacheFirst, &caller));
    QSignalSpy changed(query.get(), &WatchedQuery::changed);
    QSignalSpy loading(query.get(), &WatchedQuery::loadingChanged);
    EXPECT_TRUE(query->loading());
    EXPECT_FALSE(query->complete());
    settle(shell);
    transport.answerNext(FakeTransport::data(session("s-1", 1, false)));
    // The first answer brings one change and one loading change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(query->complete());
    EXPECT_FALSE(query->loading());
    EXPECT_EQ(loading.count(), 1);

    // A command on the same session, an unrelated session, the same value again.
    api.mutate("SetRoomLock", J(R"({"id": "s-1", "locked": true})"), &caller, {});
    settle(shell);
    transport.answerNext(FakeTransport::data(
        {{"setRoomLock", QJsonObject{{"__typename", "ClassSession"}, {"id", "s-1"}, {"roomLocked", true}}}}));
    // An unrelated session and a write of an equal value: neither raises changed, so the count
    // stays at two after the mutation's change.
    cache.write("SessionState", J(R"({"id": "s-2"})"), session("s-2", 1, true));
    cache.write("SessionState", s1, session("s-1", 1, true));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(query->data()["classSession"]["roomLocked"], true);

    QSignalSpy failed(query.get(), &WatchedQuery::failed);
    query->refetch();
    settle(shell);
    // An unreachable network signals failed once and sets the error, but the earlier data is kept,
    // so complete stays true.
    transport.answerNext(FakeTransport::unreachable());
    EXPECT_EQ(failed.count(), 1);
    ASSERT_TRUE(query->error());
    EXPECT_TRUE(query->complete()) << "the cached data stays";
}

TEST_F(CachedApiClientTest, AnswersEqualToTheShownDataChangeNothing) {
    // The poll of a screen mostly brings what it shows: no change is signalled for it.
    cache.write("SessionState", s1, session("s-1", 1, false));
    // A hit under cache-and-network: both the cached answer and the equal network answer match
    // what is already shown.
    std::unique_ptr<WatchedQuery> query(api.watch("SessionState", s1, FetchPolicy::CacheAndNetwork, &caller));
    QSignalSpy changed(query.get(), &WatchedQuery::changed);
    QSignalSpy loading(query.get(), &WatchedQuery::loadingChanged);
    settle(shell);
    transport.answerNext(FakeTransport::data(session("s-1", 1, false)));
    query->refetch();
    settle(shell);
    transport.answerNext(FakeTransport::data(session("s-1", 1, false)));
    // Even an overwriting write of equal data raises no change.
    cache.write("SessionState", s1, session("s-1", 1, false), WriteOptions{.overwrite = true});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(loading.count(), 3) << "done, loading, done";
    EXPECT_FALSE(query->loading());

    query->refetch();
    settle(shell);
    // Version 2 differs from what is shown, and it is the only change.
    transport.answerNext(FakeTransport::data(session("s-1", 2, false)));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(CachedApiClientTest, NetworkOnlyWatchShowsNothingOlderThanItsAnswer) {
    cache.write("SessionState", s1, session("s-1", 1, false));
    // A NetworkOnly watch does not read the cache, so neither the seeded value nor the write below
    // is shown before its answer.
    std::unique_ptr<WatchedQuery> query(api.watch("SessionState", s1, FetchPolicy::NetworkOnly, &caller));
    QSignalSpy changed(query.get(), &WatchedQuery::changed);
    EXPECT_FALSE(query->complete());
    cache.write("SessionState", s1, session("s-1", 2, false));
    EXPECT_EQ(changed.count(), 0);
    settle(shell);
    transport.answerNext(FakeTransport::data(session("s-1", 3, false)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(query->data(), session("s-1", 3, false));
}

TEST_F(CachedApiClientTest, CallsOfADestroyedContextNeverAnswer) {
    // A screen whose requests are out when it goes: each kind of call, tied to it. Their callbacks
    // would run on a freed screen; they never run, while the answers still reach the cache.
    cache.write("SessionState", J(R"({"id": "s-2"})"), session("s-2", 1, false));
    // The screen is deleted mid-test, while its requests are still out.
    auto* screen = new QObject;
    int heard = 0;
    const auto hear = [&heard](const auto&) { ++heard; };
    api.query("SessionState", s1, FetchPolicy::NetworkOnly, screen, hear);
    // The hit is posted, but the screen is deleted before settle, so even this callback is
    // skipped.
    api.query("SessionState", J(R"({"id": "s-2"})"), FetchPolicy::CacheFirst, screen, hear);  // a hit, posted
    api.query("ClassroomEnsureBoard", J(R"({"sessionId": "s-1"})"), FetchPolicy::CacheFirst, screen, hear);
    api.mutate("SetRoomLock", J(R"({"id": "s-1", "locked": true})"), screen, hear);
    const QPointer<WatchedQuery> watched = api.watch("SessionState", s1, FetchPolicy::CacheAndNetwork, screen);
    // The watched query is a child of the screen, so deleting the screen deletes it.
    EXPECT_EQ(watched->parent(), screen);
    // A caller that stays hears its answer to the same shared request.
    api.query("SessionState", s1, FetchPolicy::CacheFirst, &caller, record());

    delete screen;
    EXPECT_TRUE(watched.isNull()) << "a watched query ends with its context";
    EXPECT_EQ(cache.watchCount(), 0);
    settle(shell);
    // The s-2 hit sends nothing, and the staying caller joins a request already out, so four
    // requests are sent.
    ASSERT_EQ(sent(), 4);
    transport.answer(0, FakeTransport::data(session("s-1", 1, false)));
    transport.answer(1, FakeTransport::data(board("ensureBoard", "b")));
    transport.answer(2, FakeTransport::data(
        {{"setRoomLock", QJsonObject{{"__typename", "ClassSession"}, {"id", "s-1"}, {"roomLocked", true}}}}));
    transport.answer(3, FakeTransport::data(session("s-1", 1, true)));
    settle(shell);
    EXPECT_EQ(heard, 0);
    // send writes the cache on behalf of the client, not the context, so the command landed
    // although no callback ran.
    EXPECT_EQ(cache.read("SessionState", s1)->value("classSession")["roomLocked"], true) << "the command landed";
    // Only the staying caller's callback ran.
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(CachedApiClientTest, WatchedQueriesOutliveTheirClientSafely) {
    // A second client over the same cache, deleted before the query it watches.
    auto* own = new CachedApiClient(client, cache);
    std::unique_ptr<WatchedQuery> query(own->watch("SessionState", s1, FetchPolicy::CacheOnly, &caller));
    EXPECT_EQ(cache.watchCount(), 1);
    delete own;
    // The client's destructor detached the query, leaving the cache with no watches.
    EXPECT_EQ(cache.watchCount(), 0);
    query->refetch();  // nothing to ask through
    query.reset();
}

} // namespace
} // namespace vl::api::cache
