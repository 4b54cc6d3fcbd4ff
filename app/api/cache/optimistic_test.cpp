/*
 * Tests the optimistic layers of NormalizedCache. SetUp writes one ClassSession record to the
 * base. Each writeOptimistic call returns a layer id that rollback later removes, and reads show
 * the data with every remaining layer on top. The tests check watcher notifications, a base write
 * made while a layer covers it, rolling back layers out of order, and clear.
 */
#include "app/api/cache/normalized_cache.h"

#include "app/api/cache/test_json.h"

#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using testing::J;

class OptimisticTest : public ::testing::Test {
protected:
    NormalizedCache cache;
    // The query under test; the mutations below touch the same "s" record, so their answers
    // overlay its fields.
    Operation session = cache.compile(R"(query S { classSession(id: "s") { __typename id roomLocked chatEnabled title } })");
    Operation setLock = cache.compile(R"(mutation L($locked: Boolean!) {
        setRoomLock(sessionId: "s", locked: $locked) { __typename id roomLocked } })");
    Operation setChat = cache.compile(R"(mutation C($on: Boolean!) {
        setChatEnabled(sessionId: "s", enabled: $on) { __typename id chatEnabled } })");
    Operation setTitle = cache.compile(R"(mutation T($t: String!) {
        setTitle(sessionId: "s", title: $t) { __typename id title } })");

    void SetUp() override {
        cache.write(session, {}, J(R"({"classSession": {"__typename": "ClassSession", "id": "s",
                                   "roomLocked": false, "chatEnabled": false, "title": "Toán"}})"));
    }
    // Dereferences the read result without a check, so it needs the base record that SetUp writes.
    QJsonObject state() { return cache.read(session, {})->value("classSession").toObject(); }
    // Writes a guessed setRoomLock answer and returns its layer id. The object is built directly
    // rather than parsed by J.
    quint64 lock(bool locked) {
        return cache.writeOptimistic(setLock, {{"locked", locked}},
                                     {{"setRoomLock", QJsonObject{{"__typename", "ClassSession"}, {"id", "s"}, {"roomLocked", locked}}}});
    }
};

TEST_F(OptimisticTest, ShownAtOnceAndGoneOnRollback) {
    std::vector<Snapshot> seen;
    cache.watch(session, {}, [&](const Snapshot& s) { seen.push_back(s); });
    const quint64 layer = lock(true);
    EXPECT_EQ(state()["roomLocked"], true);
    // By this point exactly one snapshot is expected. Each rollback that changes the data should
    // add one more.
    EXPECT_EQ(seen.size(), 1u);
    cache.rollback(layer);
    EXPECT_EQ(state()["roomLocked"], false);
    EXPECT_EQ(seen.size(), 2u);
    cache.rollback(layer);  // twice: nothing left to do
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(OptimisticTest, TheAnswerUnderALayerShowsOnceTheLayerGoes) {
    // The layer and the base write below carry the same value. After the layer is removed, only
    // the base write can explain roomLocked being true.
    const quint64 layer = lock(true);
    // The server's answer lands in the base while the guess still covers it.
    cache.write(setLock, {{"locked", true}}, J(R"({"setRoomLock": {"__typename": "ClassSession", "id": "s", "roomLocked": true}})"));
    cache.rollback(layer);
    EXPECT_EQ(state()["roomLocked"], true) << "the answer, not the old value, stays";
}

TEST_F(OptimisticTest, RollingBackALowerLayerKeepsTheOnesAbove) {
    const quint64 lockLayer = lock(true);
    const quint64 chatLayer = cache.writeOptimistic(
        setChat, {{"on", true}}, J(R"({"setChatEnabled": {"__typename": "ClassSession", "id": "s", "chatEnabled": true}})"));
    // This is the topmost layer, so roomLocked reads false even though a lower layer says true.
    const quint64 unlockLayer = lock(false);
    EXPECT_EQ(state()["roomLocked"], false);

    // Removing the lower lock layer leaves unlockLayer on top, so roomLocked stays false and
    // chatEnabled stays true.
    cache.rollback(lockLayer);
    EXPECT_EQ(state()["roomLocked"], false);
    EXPECT_EQ(state()["chatEnabled"], true);

    // With both lock layers gone, false comes from the base.
    cache.rollback(unlockLayer);
    EXPECT_EQ(state()["roomLocked"], false);
    EXPECT_EQ(state()["chatEnabled"], true);
    cache.rollback(chatLayer);
    EXPECT_EQ(state()["chatEnabled"], false);
}

TEST_F(OptimisticTest, LayersTeachNoNamesAndClearDropsThem) {
    const auto people = cache.compile("query P { person { __typename id fullName } }");
    const quint64 layer = cache.writeOptimistic(
        people, {}, J(R"({"person": {"__typename": "RoomPerson", "id": "p", "fullName": "Đoán"}})"));
    // After rollback, the guessed fullName must not survive. A base write of an empty string has
    // to read back as empty.
    cache.rollback(layer);
    cache.write(people, {}, J(R"({"person": {"__typename": "RoomPerson", "id": "p", "fullName": ""}})"));
    EXPECT_EQ(cache.read(people, {})->value("person")["fullName"], "");

    lock(true);
    // Expected to drop both the pending lock layer and the base data, so the read fails. Calling
    // SetUp again restores the base without the lock.
    cache.clear();
    EXPECT_FALSE(cache.read(session, {}));
    SetUp();
    EXPECT_EQ(state()["roomLocked"], false);
}

} // namespace
} // namespace vl::api::cache
